#!/usr/bin/env python3
"""Cases for scripts/check_translations.py: the contexts it gives each text, the literals it finds shown without
translation, and how it reads translations."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.dont_write_bytecode = True
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
sys.path.insert(0, SCRIPTS)
import check_translations as ct  # noqa: E402


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(textwrap.dedent(text))
    return path


class SourceTexts(unittest.TestCase):
    CASES = [
        # (what, code, expected (context, source) pairs)
        ("member function", 'void CMainWindow::f() { tr("Encrypt"); }', [("CMainWindow", "Encrypt")]),
        ("lambda inside a member function", 'void CA::f() { auto g = [] { return tr("In lambda"); }; }',
         [("CA", "In lambda")]),
        ("inline in a class body inside a namespace",
         'namespace ns { class CFoo : public QObject { QString a() { return tr("Inline"); } }; }',
         [("ns::CFoo", "Inline")]),
        ("member function of a namespaced class", 'namespace ns { void CFoo::f() { tr("Namespaced"); } }',
         [("ns::CFoo", "Namespaced")]),
        ("template parameter is no class",
         'template <class C> int CFoo::g() { return tr("Template"); }', [("CFoo", "Template")]),
        ("QObject::tr in a free function", 'namespace { QString f() { return QObject::tr("Owner:"); } }',
         [("QObject", "Owner:")]),
        ("marked with a context", '{8, QT_TRANSLATE_NOOP("QObject", "Object busy")},',
         [("QObject", "Object busy")]),
        ("asked with a context", 'x = QCoreApplication::translate("CDlg", "Asked");', [("CDlg", "Asked")]),
        ("marked for several contexts", '{1, QV_TRANSLATE_NOOP_IN(("CDlg", "COther"), "Shared")},',
         [("CDlg", "Shared"), ("COther", "Shared")]),
        ("several contexts, one of them", 'QV_TRANSLATE_NOOP_IN(("CDlg"), "Alone")', [("CDlg", "Alone")]),
        ("the marker's own definition is no text", '#define QV_TRANSLATE_NOOP_IN(contexts, text) text', []),
        ("concatenated literals and escapes", 'void CA::f() { tr("a \\r\\n" "b \\"q\\" %1"); }',
         [("CA", 'a \r\nb "q" %1')]),
        ("UTF-8 literal", 'void CA::f() { tr("Gr\\xC3\\xBC\\xC3\\x9F" "e"); }', [("CA", "Grüße")]),
        ("variables and comments are not texts",
         'void CA::f() { tr(texts.name); // tr("comment")\n /* tr("block") */ m.tr("member"); }', []),
    ]

    def test_contexts_and_texts(self):
        for what, code, expected in self.CASES:
            with self.subTest(what):
                found = [(c, s) for c, s, _ in ct.CppScanner("a.cpp", code).scan()]
                self.assertEqual(found, expected)

    def test_forms_use_the_form_class_and_skip_notr(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "src/w/Form.ui", """\
                <ui version="4.0"><class>CForm</class>
                 <widget class="QDialog" name="CForm">
                  <property name="windowTitle"><string>Title</string></property>
                  <property name="styleSheet"><string notr="true">color: red</string></property>
                  <property name="text"><string/></property>
                 </widget>
                 <customwidgets><customwidget><class>COther</class></customwidget></customwidgets>
                </ui>""")
            self.assertEqual(list(ct.ui_texts(root)), [("CForm", "Title")])


class UntranslatedLiterals(unittest.TestCase):
    CASES = [
        # (what, code, literals reported)
        ("a literal handed to setText", 'void CA::f() { l->setText(QStringLiteral("Hello world")); }',
         ["Hello world"]),
        ("a window title", 'void CA::f() { setWindowTitle("Options"); }', ["Options"]),
        ("a list item beside its icon and data",
         'void CA::f() { c->addItem(QIcon(":/a.png"), QString::fromLatin1("OFF"), QVariant("key")); }', ["OFF"]),
        ("a label's constructor", 'void CA::f() { QLabel label("Some text"); new QLabel("More", this); }',
         ["Some text", "More"]),
        ("a word in the argument of a translated text", 'void CA::f() { l->setText(tr("%1 v").arg("word")); }',
         ["word"]),
        ("one side of a choice", 'void CA::f() { l->setText(on ? tr("On") : QStringLiteral("Off")); }', ["Off"]),
        ("translated texts", 'void CA::f() { l->setText(tr("Hello") + QCoreApplication::translate("C", "World")); }',
         []),
        ("non-words", 'void CA::f() { l->setText(QStringLiteral("%1 %").arg(n) + " v" + QStringLiteral("5/42")); }',
         []),
        ("addresses and resources",
         'void CA::f() { l->setText(urlText("https://x.example/donate.htm", "support@x.example")); '
         'b->setIcon(":/quorvane/ok.png"); }', []),
        ("calls that show nothing", 'void CA::f() { setObjectName("CForm"); log("Failed to load"); }', []),
    ]

    def test_literals_reported(self):
        for what, code, expected in self.CASES:
            with self.subTest(what):
                found = [text for _, text in ct.untranslated_literals(ct.tokenize(code))]
                self.assertEqual(found, expected)

    def check(self, source, form_text):
        """The exit code and output of the whole check on a tree with one source, one form and one language."""
        with tempfile.TemporaryDirectory() as root:
            write(root, "src/w/Window.cpp", source)
            write(root, "src/w/Form.ui", f"""\
                <ui version="4.0"><class>CForm</class>
                 <widget class="QDialog" name="CForm">
                  <property name="windowTitle"><string notr="true">{form_text}</string></property>
                 </widget>
                </ui>""")
            write(root, ct.LANGS_FILE, '<locales><locale language="de" country="DE" file="de.tr"/></locales>')
            write(root, "src/resources/languages/de.tr", "@begin @context CWindow @src Hello @tr Hallo @end\n"
                  "@begin @context QPlatformTheme @src &Yes @tr &Ja @end\n"
                  "@begin @context QPlatformTheme @src &No @tr &Nein @end\n")
            run = subprocess.run([sys.executable, os.path.join(SCRIPTS, "check_translations.py"), "--root", root],
                                 capture_output=True, text=True)
            return run.returncode, run.stdout

    def test_an_untranslated_text_fails_the_check(self):
        translated = 'void CWindow::f() { l->setText(tr("Hello")); }'
        self.assertEqual(self.check(translated, "%1")[0], 0)
        code, output = self.check('void CWindow::f() { l->setText(tr("Hello") + QStringLiteral(" world")); }', "%1")
        self.assertEqual(code, 1)
        self.assertIn("src/w/Window.cpp:1: ' world'", output)
        code, output = self.check(translated, "Form title")
        self.assertEqual(code, 1)
        self.assertIn("src/w/Form.ui: windowTitle 'Form title'", output)


class TranslationFiles(unittest.TestCase):
    def read(self, text):
        return ct.TranslationFile(textwrap.dedent(text)).read()

    def test_entries_in_any_order_with_escapes_and_quotes(self):
        includes, entries = self.read("""\
            # head comment
            @include "forms.tr"
            @begin @context CMainWindow @src Open @tr Ouvrir @end
            @begin
                @tr "  x\\@y \\"q\\"\\n  "
                @context C2
                @src "a@endless"
            @end
            @begin @context C3 @src broken @end
            @begin @context C4 @src ok @tr ja @end
            """)
        self.assertEqual(includes, ["forms.tr"])
        # An unescaped "@end" inside a value ends it (so the shipped files write every '@' escaped), and an entry
        # short of an item is dropped.
        expected = [("CMainWindow", "Open", "Ouvrir"), ("C2", '"a', '  x@y "q"\n  '), ("C4", "ok", "ja")]
        self.assertEqual(entries, expected)

    def test_includes_are_relative_to_the_including_file_and_read_once(self):
        with tempfile.TemporaryDirectory() as root:
            main = write(root, "lang/main.tr", '@include "part.tr"\n@include "part.tr"\n'
                                              "@begin @context C @src Main @tr Haupt @end\n")
            write(root, "lang/part.tr", '@include "main.tr"\n@begin @context C @src Part @tr Teil @end\n')
            entries = [(c, s, t) for c, s, t, _ in ct.load_translation(main)]
            self.assertEqual(entries, [("C", "Part", "Teil"), ("C", "Main", "Haupt")])

    def test_mismatches(self):
        cases = [
            ("Error: %1", "Fehler: %1", None),
            ("Error: %1", "Fehler: %2", "placeholders differ"),
            ("&File", "Datei", "mnemonics differ"),
            ("Fish && chips", "Fisch && Pommes", None),
            ("a\nb", "a b", "line breaks differ"),
            ('<a href="#">&amp;</a>', '<a href="#">x</a>', None),
        ]
        for source, translation, expected in cases:
            with self.subTest(source=source, translation=translation):
                self.assertEqual(ct.mismatch(source, translation), expected)


if __name__ == "__main__":
    unittest.main()
