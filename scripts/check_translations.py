#!/usr/bin/env python3
"""Lists every translatable text of the sources and forms and checks the shipped translations against it.
A text marked QV_TRANSLATE_NOOP_IN(("A", "B"), "text") counts once under each of the contexts it names.

For each translation named in the translation list (src/resources/languages/quorvane.langs.xml) it reports
the texts that have no translation, the translations whose source text no longer exists, and translations
whose placeholders (%1, %n), mnemonics (&) or line breaks differ from their source text.
It also lists the literals that reach the user without translation: a string literal with a word in it handed
straight to a call that shows text (setText, setWindowTitle, addItem, a QLabel's constructor, ...) outside tr() and
the NOOP markers, and a form text marked notr that has a word in it. Non-words (numbers, punctuation, "%1 %"),
addresses, resource paths and the texts of UNTRANSLATED_ALLOWED pass.
It exits with 1 when a text lacks a translation, a translation does not match its source or a literal escapes
translation; stale translations are reported but do not fail the check.

    check_translations.py                 check every translation
    check_translations.py --list          print every translatable text (context | source) and stop
    check_translations.py --lang de       check only the translations of that language
    check_translations.py --dump de_DE    print every entry of that translation as the program reads it,
                                          one JSON array [context, source, translation] per line
"""

import argparse
import json
import os
import re
import sys
import xml.etree.ElementTree as ET

SOURCE_DIRS = ("src", "common")
CPP_SUFFIXES = (".cpp", ".h")
LANGS_FILE = os.path.join("src", "resources", "languages", "quorvane.langs.xml")

# Texts the program takes from Qt itself and shows in its own windows: the buttons of the yes/no question
# (QMessageBox::question) come from Qt's platform theme under this context.
FRAMEWORK_TEXTS = (
    ("QPlatformTheme", "&Yes"),
    ("QPlatformTheme", "&No"),
)


# Calls that show their text arguments to the user, and classes whose constructor does.
USER_TEXT_CALLS = {
    "setText", "setWindowTitle", "setToolTip", "setStatusTip", "setWhatsThis", "setPlaceholderText", "setTitle",
    "setTabText", "setTabToolTip", "setItemText", "setLabelText", "setInformativeText", "setDetailedText",
    "addItem", "addItems", "insertItem", "addAction", "addMenu", "setHorizontalHeaderLabels",
    "information", "warning", "critical", "question", "about",
    "printErrorMessage", "printInfoMessage", "printInformationMessage", "printSuccessMessage",
    "printNetworkErrorMessage", "printNetworkInformationMessage", "printNetworkSuccessMessage",
    "showLineMessage", "setProgress",
}
USER_TEXT_CLASSES = {
    "QLabel", "QPushButton", "QToolButton", "QCheckBox", "QRadioButton", "QGroupBox", "QAction", "QMenu",
    "QMessageBox", "QTableWidgetItem", "QListWidgetItem", "QTreeWidgetItem",
}
# Calls whose string arguments are translated, or are no text the user reads.
TRANSLATING_CALLS = {
    "tr", "trUtf8", "translate", "qtTrId", "QT_TR_NOOP", "QT_TR_N_NOOP", "QT_TRANSLATE_NOOP", "QT_TRANSLATE_NOOP3",
    "QT_TRANSLATE_N_NOOP", "QV_TRANSLATE_NOOP_IN",
}
NON_TEXT_CALLS = {"QIcon", "QPixmap", "QVariant", "QUrl", "fromValue", "setProperty", "setObjectName",
                  "setStyleSheet", "findChild", "findChildren"}
# The literals a text-showing call may take untranslated: what reads the same in every language.
UNTRANSLATED_ALLOWED = (
    re.compile(r"^(?!.*[^\W\d_]{2})", re.S),  # no word (two letters in a row): "%1 %", " v", "5/42", "v1.2.3"
    re.compile(r"^(https?://|mailto:|file:)\S*$"),  # an address
    re.compile(r"^[\w.+-]+@[\w.-]+$"),  # an e-mail address
    re.compile(r"^(:/|qrc:)\S*$"),  # a resource path
)


def needs_translation(text):
    return not any(pattern.search(text.strip()) for pattern in UNTRANSLATED_ALLOWED)


# ---------------------------------------------------------------------------------------------------------
# C++ sources


class Token:
    __slots__ = ("kind", "text", "line")

    def __init__(self, kind, text, line):
        self.kind = kind  # "id", "str", "punct"
        self.text = text
        self.line = line


SIMPLE_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", "'": "'", '"': '"', "?": "?", "a": "\a",
                  "b": "\b", "f": "\f", "v": "\v", "0": "\0"}


def decode_literal(body):
    """The text of a C++ narrow string literal body (between the quotes); the sources are UTF-8."""
    out = bytearray()
    i = 0
    raw = body.encode("utf-8")
    while i < len(raw):
        c = chr(raw[i])
        if c != "\\":
            out.append(raw[i])
            i += 1
            continue
        nxt = chr(raw[i + 1])
        if nxt == "x":
            m = re.match(rb"[0-9a-fA-F]+", raw[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif nxt in "01234567":
            m = re.match(rb"[0-7]{1,3}", raw[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        else:
            out.extend(SIMPLE_ESCAPES.get(nxt, nxt).encode("utf-8"))
            i += 2
    return out.decode("utf-8")


def tokenize(code):
    tokens = []
    i, line, n = 0, 1, len(code)
    while i < n:
        c = code[i]
        if c == "\n":
            line += 1
            i += 1
        elif c.isspace():
            i += 1
        elif code.startswith("//", i):
            i = code.find("\n", i)
            i = n if i < 0 else i
        elif code.startswith("/*", i):
            end = code.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += code.count("\n", i, end)
            i = end
        elif c == "#" and (i == 0 or code[code.rfind("\n", 0, i) + 1:i].strip() == ""):
            # A preprocessor line, continued lines included; its texts are never translated.
            while i < n and code[i] != "\n":
                if code[i] == "\\" and i + 1 < n and code[i + 1] == "\n":
                    line += 1
                    i += 1
                i += 1
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and code[j] != c:
                j += 2 if code[j] == "\\" else 1
            if c == '"':
                tokens.append(Token("str", decode_literal(code[i + 1:j]), line))
            i = j + 1
        elif c.isalpha() or c == "_":
            m = re.compile(r"[A-Za-z_0-9]+").match(code, i)
            word = m.group(0)
            # String literal prefixes (u8"...", L"...") and raw strings are not used for translatable texts.
            tokens.append(Token("id", word, line))
            i = m.end()
        elif c.isdigit():
            m = re.compile(r"[0-9A-Za-z_.']+").match(code, i)
            i = m.end()
        elif code.startswith("::", i) or code.startswith("->", i):
            tokens.append(Token("punct", code[i:i + 2], line))
            i += 2
        else:
            tokens.append(Token("punct", c, line))
            i += 1
    return tokens


def string_at(tokens, i):
    """The concatenated string literals starting at tokens[i], and the index after them; None when none."""
    if i >= len(tokens) or tokens[i].kind != "str":
        return None, i
    text = ""
    while i < len(tokens) and tokens[i].kind == "str":
        text += tokens[i].text
        i += 1
    return text, i


def is_punct(tokens, i, text):
    return 0 <= i < len(tokens) and tokens[i].kind == "punct" and tokens[i].text == text


def is_id(tokens, i, text=None):
    return 0 <= i < len(tokens) and tokens[i].kind == "id" and (text is None or tokens[i].text == text)


def qualified_name_before(tokens, i):
    """The qualified name whose last identifier is tokens[i] (A::B::c -> ["A", "B", "c"])."""
    parts = [tokens[i].text]
    while is_punct(tokens, i - 1, "::") and is_id(tokens, i - 2):
        parts.insert(0, tokens[i - 2].text)
        i -= 2
    return parts


class CppScanner:
    """Finds tr(), QObject::tr(), QCoreApplication::translate() and the NOOP markers with their contexts, and the
    texts marked for several contexts at once (QV_TRANSLATE_NOOP_IN)."""

    def __init__(self, path, code):
        self.path = path
        self.tokens = tokenize(code)
        self.scopes = []  # ("ns", name) / ("class", name) / ("block", class of the function or None)
        self.pending_class = None  # class name seen in "class X ... {" before its brace
        self.function_class = None  # class of the last member function definition seen outside blocks
        self.pending_namespace = None

    def enclosing_class(self):
        for depth in range(len(self.scopes), 0, -1):
            kind, name = self.scopes[depth - 1]
            if kind == "block" and name:
                return name
            if kind == "class":
                return self.qualify([], depth)
        return None

    def qualify(self, parts, depth):
        names = [name for kind, name in self.scopes[:depth] if kind in ("ns", "class") and name]
        return "::".join(names + parts)

    def in_block(self):
        return any(kind == "block" for kind, _ in self.scopes)

    def scan(self):
        found = []
        toks = self.tokens
        i = 0
        while i < len(toks):
            tok = toks[i]
            if tok.kind == "id" and tok.text == "namespace" and not self.in_block():
                self.pending_namespace = toks[i + 1].text if is_id(toks, i + 1) else ""
                # "namespace a::b {" opens one scope named a::b.
                j = i + 2
                while is_punct(toks, j, "::") and is_id(toks, j + 1):
                    self.pending_namespace += "::" + toks[j + 1].text
                    j += 2
                i = j if self.pending_namespace else i + 1
                continue
            template_parameter = is_punct(toks, i - 1, "<") or is_punct(toks, i - 1, ",")
            if tok.kind == "id" and tok.text in ("class", "struct") and is_id(toks, i + 1) and not template_parameter:
                # A definition when a brace follows before any ';'.
                j = i + 2
                while j < len(toks) and not is_punct(toks, j, "{") and not is_punct(toks, j, ";"):
                    j += 1
                if is_punct(toks, j, "{"):
                    self.pending_class = toks[i + 1].text
                i += 2
                continue
            if tok.kind == "punct" and tok.text == "{":
                if self.pending_namespace is not None:
                    self.scopes.append(("ns", self.pending_namespace))
                    self.pending_namespace = None
                elif self.pending_class is not None:
                    self.scopes.append(("class", self.pending_class))
                    self.pending_class = None
                else:
                    owner = self.function_class if not self.in_block() else None
                    self.scopes.append(("block", owner if owner else self.enclosing_class()))
                i += 1
                continue
            if tok.kind == "punct" and tok.text == "}":
                if self.scopes:
                    self.scopes.pop()
                if not self.in_block():
                    self.function_class = None
                i += 1
                continue
            if tok.kind == "punct" and tok.text == ";" and not self.in_block():
                self.function_class = None
            if tok.kind == "id" and is_punct(toks, i + 1, "(") and not self.in_block():
                parts = qualified_name_before(toks, i)
                if len(parts) >= 2:
                    self.function_class = self.qualify(parts[:-1], len(self.scopes))
            hit = self.match_call(i)
            if hit:
                found.append(hit)
            found.extend(self.match_shared_marker(i))
            i += 1
        return found

    def match_shared_marker(self, i):
        """QV_TRANSLATE_NOOP_IN(("Context1", "Context2", ...), "text"): one text translated in several contexts."""
        toks = self.tokens
        if not is_id(toks, i, "QV_TRANSLATE_NOOP_IN") or not is_punct(toks, i + 1, "(") \
                or not is_punct(toks, i + 2, "("):
            return []
        contexts, j = [], i + 3
        while True:
            context, j = string_at(toks, j)
            if context is None:
                return []
            contexts.append(context)
            if is_punct(toks, j, ")"):
                break
            if not is_punct(toks, j, ","):
                return []
            j += 1
        if not is_punct(toks, j + 1, ","):
            return []
        source, _ = string_at(toks, j + 2)
        if source is None:
            return []
        return [(context, source, toks[i].line) for context in contexts]

    def match_call(self, i):
        toks = self.tokens
        tok = toks[i]
        if tok.kind != "id" or not is_punct(toks, i + 1, "("):
            return None
        line = tok.line
        if tok.text in ("QT_TRANSLATE_NOOP", "QT_TRANSLATE_NOOP3", "QT_TRANSLATE_N_NOOP", "translate"):
            if tok.text == "translate" and not (is_punct(toks, i - 1, "::") or is_punct(toks, i - 1, "->")):
                return None
            context, j = string_at(toks, i + 2)
            if context is None or not is_punct(toks, j, ","):
                return None
            source, _ = string_at(toks, j + 1)
            return (context, source, line) if source is not None else None
        if tok.text in ("tr", "QT_TR_NOOP", "QT_TR_N_NOOP", "trUtf8"):
            source, _ = string_at(toks, i + 2)
            if source is None:
                return None  # tr(variable): the text is marked where it is written
            if is_punct(toks, i - 1, "::") and is_id(toks, i - 2):
                context = "::".join(qualified_name_before(toks, i - 2))
            elif is_punct(toks, i - 1, ".") or is_punct(toks, i - 1, "->"):
                return None
            else:
                context = self.enclosing_class()
                if context is None:
                    raise SystemExit(f"{self.path}:{line}: tr() outside of a class")
            return (context, source, line)
        return None


def matching_paren(tokens, i):
    """The index of the ')' that closes the '(' at tokens[i]."""
    depth = 0
    for j in range(i, len(tokens)):
        if is_punct(tokens, j, "("):
            depth += 1
        elif is_punct(tokens, j, ")"):
            depth -= 1
            if depth == 0:
                return j
    return len(tokens) - 1


def untranslated_literals(tokens):
    """(line, literal) of every literal with a word in it that reaches a text-showing call untranslated."""
    found = []
    for i, tok in enumerate(tokens):
        if tok.kind != "id":
            continue
        if tok.text in USER_TEXT_CALLS and is_punct(tokens, i + 1, "("):
            opening = i + 1
        elif tok.text in USER_TEXT_CLASSES and is_punct(tokens, i + 1, "("):
            opening = i + 1  # new QLabel("..."), QLabel("...")
        elif tok.text in USER_TEXT_CLASSES and is_id(tokens, i + 1) and is_punct(tokens, i + 2, "("):
            opening = i + 2  # QLabel label("...")
        else:
            continue
        closing = matching_paren(tokens, opening)
        calls = []  # (callee, index of its closing parenthesis) of the calls open at j
        j = opening + 1
        while j < closing:
            while calls and calls[-1][1] < j:
                calls.pop()
            if tokens[j].kind == "id" and is_punct(tokens, j + 1, "("):
                calls.append((tokens[j].text, matching_paren(tokens, j + 1)))
            elif tokens[j].kind == "str":
                text, after = string_at(tokens, j)
                shielded = any(name in TRANSLATING_CALLS or name in NON_TEXT_CALLS for name, _ in calls)
                if not shielded and needs_translation(text):
                    found.append((tokens[j].line, text))
                j = after
                continue
            j += 1
    return found


def source_files(root, suffixes):
    """(path, path relative to root) of every file under the source folders with one of the suffixes."""
    for top in SOURCE_DIRS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(suffixes):
                    path = os.path.join(folder, name)
                    yield path, os.path.relpath(path, root)


def cpp_texts(root):
    texts = {}
    for path, rel in source_files(root, CPP_SUFFIXES):
        with open(path, encoding="utf-8") as f:
            code = f.read()
        for context, source, line in CppScanner(rel, code).scan():
            if source:
                texts.setdefault((context, source), []).append(f"{rel}:{line}")
    return texts


# ---------------------------------------------------------------------------------------------------------
# Forms


def ui_texts(root):
    """Every <string> of a form that uic passes through QCoreApplication::translate, under the form's class."""
    texts = {}
    for path, rel in source_files(root, (".ui",)):
        form = ET.parse(path).getroot()
        context = form.findtext("class")
        for element in form.iter("string"):
            if element.get("notr") != "true" and element.text:
                texts.setdefault((context, element.text), []).append(rel)
    return texts


# Form properties that the user reads.
UI_TEXT_PROPERTIES = {"text", "windowTitle", "title", "toolTip", "statusTip", "whatsThis", "placeholderText",
                      "plainText", "html"}


def untranslated_in_sources(root):
    """"path:line: literal" of every literal that reaches the user without translation."""
    found = []
    for path, rel in source_files(root, CPP_SUFFIXES):
        with open(path, encoding="utf-8") as f:
            tokens = tokenize(f.read())
        found.extend(f"{rel}:{line}: {text!r}" for line, text in untranslated_literals(tokens))
    for path, rel in source_files(root, (".ui",)):
        for prop in ET.parse(path).getroot().iter("property"):
            element = prop.find("string")
            if prop.get("name") in UI_TEXT_PROPERTIES and element is not None and element.get("notr") == "true" \
                    and element.text and needs_translation(element.text):
                found.append(f"{rel}: {prop.get('name')} {element.text!r}")
    return found


def all_texts(root):
    texts = ui_texts(root)
    for key, places in cpp_texts(root).items():
        texts.setdefault(key, []).extend(places)
    for key in FRAMEWORK_TEXTS:
        texts.setdefault(key, []).append("Qt")
    return texts


# ---------------------------------------------------------------------------------------------------------
# Translation files, read as the program reads them: include lines first, then @begin ... @end entries.

KEYWORDS = ("include", "begin", "end", "context", "src", "tr")
VALUE_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "u": "\t", "U": "\t"}
WHITE = " \t\n\v\f\r"


class TranslationFile:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def peek(self, offset=0):
        p = self.pos + offset
        return self.data[p] if p < len(self.data) else ""

    def keyword_here(self, word=None):
        if self.peek() != "@":
            return False
        words = (word,) if word else KEYWORDS
        return any(self.data.startswith(w, self.pos + 1) for w in words)

    def skip_white(self):
        while self.peek() and self.peek() in WHITE:
            self.pos += 1

    def skip_white_and_comments(self):
        while True:
            start = self.pos
            self.skip_white()
            if self.peek() == "#":
                while self.peek() and self.peek() not in "\r\n":
                    self.pos += 1
                if self.peek():
                    self.pos += 1
            if self.pos == start:
                return

    def match(self, word):
        self.skip_white()
        if self.keyword_here(word):
            self.pos += 1 + len(word)
            return True
        return False

    def read(self):
        includes, entries = [], []
        while True:
            self.skip_white_and_comments()
            if not self.match("include"):
                break
            self.skip_white()
            if self.peek() != '"':
                break
            self.pos += 1
            path = ""
            while self.peek() and not (self.peek() == '"' and self.data[self.pos - 1] != "\\"):
                path += self.peek()
                self.pos += 1
            if not self.peek():
                return includes, entries
            self.pos += 1
            includes.append(path)
        while self.pos < len(self.data):
            entry = self.entry()
            if entry:
                entries.append(entry)
                continue
            while self.peek() and not self.keyword_here("begin"):
                self.pos += 1
            if not self.peek():
                break
        return includes, entries

    def entry(self):
        self.skip_white_and_comments()
        if not self.match("begin"):
            return None
        items = {}
        for _ in range(3):
            self.skip_white()
            word = next((w for w in ("context", "src", "tr") if w not in items and self.keyword_here(w)), None)
            if word is None:
                return None
            self.pos += 1 + len(word)
            value = self.context_value() if word == "context" else self.text_value()
            if value is None:
                return None
            items[word] = value
        if not self.match("end"):
            return None
        return items["context"], items["src"], items["tr"]

    def context_value(self):
        self.skip_white()
        value = ""
        while self.peek():
            if self.peek() == "@" and self.data[self.pos - 1] != "\\" and self.keyword_here():
                return value.strip(WHITE)
            value += self.peek()
            self.pos += 1
        return None

    def text_value(self):
        self.skip_white()
        value = ""
        while self.peek():
            c = self.peek()
            if c == "@" and self.data[self.pos - 1] != "\\" and self.keyword_here():
                break
            self.pos += 1
            if c == "\\":
                nxt = self.peek()
                if nxt:
                    value += VALUE_ESCAPES.get(nxt, nxt)
                    self.pos += 1
                continue
            value += c
        value = value.strip(WHITE)
        if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
            value = value[1:-1]
        return value


def load_translation(path, loaded=None):
    """Entries of a translation file and the files it includes (paths relative to the including file)."""
    loaded = set() if loaded is None else loaded
    real = os.path.realpath(path)
    if real in loaded or not os.path.isfile(real):
        return []
    loaded.add(real)
    with open(real, encoding="utf-8-sig") as f:
        includes, entries = TranslationFile(f.read()).read()
    result = []
    for include in includes:
        include = include.strip()
        if include:
            result.extend(load_translation(os.path.join(os.path.dirname(real), include), loaded))
    for context, source, translation in entries:
        result.append((context, source, translation, os.path.basename(real)))
    return result


def translation_list(root):
    path = os.path.join(root, LANGS_FILE)
    languages = []
    for locale in ET.parse(path).getroot().iter("locale"):
        if (locale.get("disabled") or "").strip().lower() in ("1", "ok", "yes", "ofcouse", "true"):
            continue
        file_name = (locale.get("file") or "").strip()
        if file_name:
            code = (locale.get("language") or "").strip() + "_" + (locale.get("country") or "").strip()
            languages.append((code, os.path.join(os.path.dirname(path), file_name)))
    return languages


# ---------------------------------------------------------------------------------------------------------
# Checks


def placeholders(text):
    return sorted(re.findall(r"%(?:\d+|n)", text))


def mnemonics(text):
    if text.lstrip().startswith("<"):
        return 0  # rich text: '&' starts an entity, never a mnemonic
    return text.replace("&&", "").count("&")


def mismatch(source, translation):
    if placeholders(source) != placeholders(translation):
        return "placeholders differ"
    if mnemonics(source) != mnemonics(translation):
        return "mnemonics differ"
    if source.count("\n") != translation.count("\n"):
        return "line breaks differ"
    return None


def fold(text):
    # The program looks texts and contexts up without regard to ASCII letter case.
    return text.translate(str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"))


def check_language(code, path, texts):
    table = {}
    for context, source, translation, file_name in load_translation(path):
        table[(fold(context), fold(source))] = (context, source, translation, file_name)
    known = {(fold(c), fold(s)) for c, s in texts}
    missing, wrong = [], []
    for (context, source), places in sorted(texts.items()):
        hit = None
        for candidate in (context, "*", ""):
            hit = table.get((fold(candidate), fold(source)))
            if hit:
                break
        if hit is None or hit[2] == "":
            missing.append((context, source, places))
            continue
        problem = mismatch(source, hit[2])
        if problem:
            wrong.append((context, source, problem, hit[3]))
    stale = [value for key, value in sorted(table.items()) if key not in known and key[0] not in ("*", "")]
    stale += [value for key, value in sorted(table.items())
              if key[0] in ("*", "") and not any(fold(s) == key[1] for _, s in texts)]
    print(f"{code}: {len(texts)} texts, {len(missing)} missing, {len(wrong)} not matching, "
          f"{len(stale)} stale ({os.path.basename(path)})")
    for context, source, places in missing:
        print(f"  missing  {context} | {source!r}  ({places[0]})")
    for context, source, problem, file_name in wrong:
        print(f"  {problem}  {context} | {source!r}  ({file_name})")
    for context, source, _, file_name in stale:
        print(f"  stale    {context} | {source!r}  ({file_name})")
    return not missing and not wrong


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--list", action="store_true", help="print every translatable text and stop")
    parser.add_argument("--lang", help="check only this language (e.g. de or de_DE)")
    parser.add_argument("--dump", metavar="LANG", help="print the entries of this translation and stop")
    args = parser.parse_args()

    if args.dump:
        paths = [path for code, path in translation_list(args.root) if code == args.dump]
        for context, source, translation, _ in (load_translation(paths[0]) if paths else []):
            line = json.dumps([context, source, translation], ensure_ascii=False) + "\n"
            sys.stdout.buffer.write(line.encode("utf-8"))
        return 0 if paths else 1

    texts = all_texts(args.root)
    if args.list:
        for (context, source), places in sorted(texts.items()):
            print(f"{context} | {source!r} | {', '.join(places)}")
        return 0
    untranslated = untranslated_in_sources(args.root)
    print(f"{len(untranslated)} texts shown without translation")
    for place in untranslated:
        print(f"  untranslated  {place}")
    ok = not untranslated
    languages = translation_list(args.root)
    if args.lang:
        languages = [(c, p) for c, p in languages if c == args.lang or c.split("_")[0] == args.lang]
    if not languages:
        print("no translation files to check")
        return 1
    for code, path in languages:
        ok = check_language(code, path, texts) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
