#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into corpus/<target>/.

Usage: make_seeds.py QV_BENCH   (the qv-bench program of a build; it makes the encrypted seeds)

The encrypted seeds come from the program itself (qv-bench encrypt) with the key and IV that the decryptor
targets use. Seeds named regression-* hold inputs that once gave wrong results.
"""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (selector of the target = position among the algorithms with a decryptor, id, key length, IV length)
ALGS = [
    (0, 50, 32, 32),      # Panama, a stream cipher
    (5, 151, 32, 8),      # Salsa20-256
    (9, 252, 32, 16),     # AES-256
    (14, 304, 64, 16),    # RC6-512, wide keys
    (30, 601, 24, 8),     # DES-EDE3, 8-byte blocks
    (44, 804, 56, 8),     # Blowfish-448
    (56, 1012, 128, 128), # Threefish-1024, 128-byte blocks
    (67, 1062, 64, 64),   # Kalyna-512
]


def pattern(size, seed):
    return bytes((seed + 31 * i) % 256 for i in range(size))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def encrypt(bench, alg, key_len, iv_len, plain):
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "plain"), os.path.join(tmp, "enc")
        with open(src, "wb") as f:
            f.write(plain)
        subprocess.run([bench, "encrypt", "--alg", str(alg), "--key", pattern(key_len, 7).hex(),
                        "--iv", pattern(iv_len, 3).hex(), src, dst], check=True, stdout=subprocess.DEVNULL)
        with open(dst, "rb") as f:
            return f.read()


def decrypt_seeds(bench):
    plains = [b"", b"x", b"hello, world\n", bytes(range(256)) * 2]
    for selector, alg, key_len, iv_len in ALGS:
        for i, plain in enumerate(plains):
            if len(plain) > 300 and alg not in (252, 1012):
                continue
            encrypted = encrypt(bench, alg, key_len, iv_len, plain)
            write("fuzz_decrypt_file", f"file-{alg}-{i}", bytes([selector, 2 * (i % 4)]) + encrypted)
        # Plaintext mode: undamaged, a flipped byte in the header, a cut, bytes appended.
        for kind, position, value in [(0, 0, 0), (1, 10, 0x40), (2, 60, 0), (3, 17, 0xAA)]:
            write("fuzz_decrypt_file", f"plain-{alg}-{kind}",
                  bytes([selector, 1 | (kind << 1), kind]) + struct.pack("<H", position) + bytes([value]) + b"seed text")


def forged_seeds():
    for selector, alg, _, _ in ALGS[:6]:
        body = b"forged body bytes"
        write("fuzz_decrypt_forged_header", f"exact-{alg}", bytes([selector, 0, 0, 0]) + body)
        write("fuzz_decrypt_forged_header", f"too-long-{alg}", bytes([selector, 1, 20, 0]) + body)
        write("fuzz_decrypt_forged_header", f"cut-{alg}", bytes([selector, 2, 0, 3]) + body)
        write("fuzz_decrypt_forged_header", f"appended-{alg}", bytes([selector, 3, 0xFE, 0x90]) + body)
        write("fuzz_decrypt_forged_header", f"huge-{alg}",
              bytes([selector, 4]) + struct.pack("<Q", 2**64 - 1) + b"\x00" + body)


def header_seeds():
    header = struct.pack("<H", 2) + bytes(32) + bytes(6) + struct.pack("<Q", 100) + bytes(8)
    write("fuzz_header", "mismatch", struct.pack("<IQ", 252, 200) + b"\x00" + header)
    write("fuzz_header", "fits", struct.pack("<IQ", 252, 156) + b"\x01" + header)
    write("fuzz_header", "one-short", struct.pack("<IQ", 804, 155) + b"\x01" + header)
    write("fuzz_header", "shorter-than-header", struct.pack("<IQ", 50, 20) + b"\x01" + header)
    huge = header[:40] + struct.pack("<Q", 2**64 - 1) + header[48:]
    write("fuzz_header", "huge-length", struct.pack("<IQ", 1062, 2**64 - 1) + b"\x01" + huge)


def tr_seeds():
    good = b"@begin @context Main @src Open @tr Ouvrir @end\n"
    write("fuzz_tr_file", "entry", good)
    write("fuzz_tr_file", "head-and-entries",
          b"@include common.tr\n# comment\n" + good + b"@begin @id 7 @context C @src s @tr \" t \" @end\n")
    write("fuzz_tr_file", "marked", b"\xEF\xBB\xBF" + good)
    write("fuzz_tr_file", "broken", b"@begin @context @src @tr @end @begin @context X\n@src y @tr z\n@end")
    # A NUL byte inside the first entry: the file stream once dropped the rest of that line.
    write("fuzz_tr_file", "regression-nul-in-entry", b"@begin @context A\x00B @src s @tr t @end\n" + good)


def list_seeds():
    write("fuzz_translation_list", "list",
          b'<?xml version="1.0" encoding="UTF-8"?>\n<locales>\n'
          b' <locale displayname=" Deutsch " language="de" country="DE" file="de.tr" filetype="translations"/>\n'
          b' <locale displayname="Fran\xc3\xa7ais" language="fr" file="fr.properties" filetype="Properties"/>\n'
          b' <locale displayname="off" disabled="yes" file="x.tr"/>\n</locales>\n')
    write("fuzz_translation_list", "marked", b"\xEF\xBB\xBF<locales><locale file=\"a\" filetype=\"dll\"/></locales>")
    write("fuzz_translation_list", "not-xml", b"<locales><locale")
    write("fuzz_translation_list", "not-utf8", b"<locales><locale displayname=\"\xff\"/></locales>")
    write("fuzz_translation_list", "entities", b"<locales><locale displayname=\"&#x20;a&amp;b&#x9;\"/></locales>")


def properties_seeds():
    write("fuzz_properties", "plain", b"\x00# comment\n! other\nkey = value\nx.key:v\nnoval\n")
    write("fuzz_properties", "continued", b"\x01a = one \\\n   two\nb\\:c = \\t\\n\\u0041\\\\\r\n")
    write("fuzz_properties", "latin1", b"\x02\xef\xbb\xbfk\xe9y=\xe9t\xe9\n  = no key\n")
    write("fuzz_properties", "dangling", b"\x03last = goes on \\")


def text_seeds():
    write("fuzz_text_readers", "utf8-mark", b"\x04\xEF\xBB\xBFa\nb")
    write("fuzz_text_readers", "utf16-marks", b"\x00\xFE\xFFx\r\ny\n")
    write("fuzz_text_readers", "utf32-mark", b"\x01\xFF\xFE\x00\x00q")
    write("fuzz_text_readers", "latin1", b"\x02caf\xe9\n\n")
    write("fuzz_text_readers", "long-line", b"\x06" + b"L" * 3000 + b"\nend")
    # A NUL byte inside a line: the file stream once dropped the bytes after it.
    write("fuzz_text_readers", "regression-nul", b"\x05a\x00b\nc\x00")


def hex_seeds():
    write("fuzz_hex_text", "spaced", b"\x02" + b"0a 1B\n2c")
    write("fuzz_hex_text", "odd", b"\x00" + b"0A1")
    write("fuzz_hex_text", "bad-pair", b"\x05" + b"0G")
    write("fuzz_hex_text", "space-in-pair", b"\x07" + b" 4\t1 42 4 3   ")
    write("fuzz_hex_text", "long", b"\x13" + bytes(range(256)).hex().upper().encode())


def setting_seeds():
    write("fuzz_setting_text", "plain", b"\x00proxy password")
    write("fuzz_setting_text", "empty", b"\x00")
    # A NUL byte inside the secret: it was once cut at the NUL and still reported success.
    write("fuzz_setting_text", "regression-nul-in-secret", b"\x00a\x00b")
    write("fuzz_setting_text", "stored-not-hex", b"\x01plain password")
    write("fuzz_setting_text", "stored-short", b"\x01" + b"AB" * 20)


def proxy_address_seeds():
    def case(port, address):
        return struct.pack("<h", port) + address

    write("fuzz_proxy_address", "host-only", case(3128, b"proxy.local"))
    write("fuzz_proxy_address", "login-no-port", case(18502, b"http://user:pw@127.0.0.1"))
    write("fuzz_proxy_address", "login-with-port", case(3128, b"http://user:p@s:s/w@127.0.0.1:8080/"))
    write("fuzz_proxy_address", "ipv6", case(1080, b"socks5://[::1]"))
    write("fuzz_proxy_address", "ipv6-open", case(1080, b"[::1"))
    write("fuzz_proxy_address", "empty-port", case(80, b"proxy.local:"))
    write("fuzz_proxy_address", "scheme-in-password", case(1, b"joe:x://y@host?q#f"))
    write("fuzz_proxy_address", "negative-port", case(-5, b"proxy.local"))
    write("fuzz_proxy_address", "login-without-password", case(3128, b"joe@proxy.local/x"))


def name_seeds():
    def case(name, prefix, suffix, ext, date=(0, 0, 0)):
        return struct.pack("<HHH", *date) + b"\x00".join([name, prefix, suffix, ext]) + b"\x00"

    write("fuzz_output_name", "extension", case(b"report.txt", b"", b"", b"enc"))
    write("fuzz_output_name", "prefix-suffix-date", case(b"/Users/me/report.txt", b"x_", b"_y", b"enc", (2026, 3, 7)))
    write("fuzz_output_name", "bare-name", case(b"README", b"p", b"", b".enc", (0, 0, 5)))
    # Once gave "report..enc".
    write("fuzz_output_name", "regression-dotted-name-and-extension", case(b"report.", b"", b"", b".enc"))
    # Once gave "/d/p_a.txt.enc", the same as for /d/a.txt.
    write("fuzz_output_name", "regression-dotted-stem", case(b"/d/a..txt", b"p_", b"", b"enc"))
    write("fuzz_output_name", "undotted-stem", case(b"/d/a.txt", b"p_", b"", b"enc"))


def marks_seeds():
    digest = b"a" * 64
    other = b"0" * 63 + b"1"
    for name, text in [("whole", b"whole " + digest + b" 2049 131 2049 2"),
                       ("rewriting", b"rewriting " + digest + b" 2049 131 2049 2"),
                       ("rewriting-path", b"rewriting " + digest + b" 2049 131 2049 2 /home/a user/out"),
                       ("origin", b"2049 131 " + other + b" " + digest + b" 4096 1700000000 5"),
                       ("origin-unstamped", b"2049 131 " + other + b" " + digest),
                       ("origin-earlier-version", b"2049 131 0123456789abcdef whole 0123456789abcdef 7 2049 131"),
                       ("origin-without-mark", b"2049 131 0123456789abcdef "),
                       ("leading-zero", b"whole " + digest + b" 2049 0131 2049 2"),
                       ("signed", b"whole " + digest + b" +2049 131 2049 2"),
                       ("earlier-version", b"rewriting 0123456789abcdef /elsewhere/x")]:
        write("fuzz_marks", name, text)


def path_seeds():
    for name, text in [("url", b"file:///Users/me/a.txt"), ("upper", b"File:///x"), ("plain", b"/tmp/a b"),
                       ("short", b"file://"), ("unicode", "file:///tmp/\u00e9\u4e2d".encode())]:
        write("fuzz_fix_file_path", name, text)


def cmdline_seeds():
    def args(*items):
        return b"".join(item + b"\x00" for item in items)

    write("fuzz_cmdline", "full", args(b"-decrypt", b"-ifile", b"in.enc", b"-ofile", b" out.txt ", b"-alg", b"AES-256",
                                       b"-start"))
    write("fuzz_cmdline", "slashes", args(b"/ENCRYPT", b"/a", b"blowfish-448", b"/lib", b"CryptoPP"))
    write("fuzz_cmdline", "absolute-path", args(b"-ifile", b"/tmp/in.txt", b"-ofile", b"/tmp/out.enc"))
    write("fuzz_cmdline", "single", args(b"/"))
    write("fuzz_cmdline", "missing-values", args(b"-ifile", b"-ofile", b"-alg"))


def safe_path_seeds():
    for name in [b"en.tr", b"sub/de.tr", b"sub/deeper/fr.tr", b"..x.tr", b"../outside/secret.tr", b"link_in",
                 b"link_out", b"dir_out/secret.tr", b"link_sibling", b"root/etc/passwd", b"sub/up/en.tr",
                 b"sub/up/../en.tr", b"./en.tr", b"/etc/passwd", b"sub//de.tr", b"missing.tr"]:
        write("fuzz_safe_path", "name-" + name.decode().replace("/", "_"), name)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    decrypt_seeds(sys.argv[1])
    forged_seeds()
    header_seeds()
    tr_seeds()
    list_seeds()
    properties_seeds()
    text_seeds()
    hex_seeds()
    setting_seeds()
    proxy_address_seeds()
    name_seeds()
    marks_seeds()
    path_seeds()
    cmdline_seeds()
    safe_path_seeds()


if __name__ == "__main__":
    main()
