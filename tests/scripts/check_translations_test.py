#!/usr/bin/env python3
"""Cases for scripts/check_translations.py: the contexts it gives each text and how it reads translations."""

import os
import sys
import tempfile
import textwrap
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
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
