#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.

A few sound inputs and a few damaged ones per target; the fuzzing engine grows them.
Run from anywhere: python3 fuzz/make_corpus.py. Ciphertexts use the body key and IV of
config/settings.json and the system's openssl tool.
"""

import base64
import gzip
import io
import json
import plistlib
import re
import shutil
import subprocess
import zipfile
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
SETTINGS = json.loads((ROOT / "config" / "settings.json").read_text())


def fit(text, length):
    raw = text.encode()[:length]
    return raw + b"\0" * (length - len(raw))


def aes_cbc(data, key, iv=b"\0" * 16):
    cipher = {16: "aes-128-cbc", 24: "aes-192-cbc", 32: "aes-256-cbc"}[len(key)]
    return subprocess.run(["openssl", "enc", "-" + cipher, "-K", key.hex(), "-iv", iv.hex()],
                          input=data, capture_output=True, check=True).stdout


def body_encrypt(data):
    crypto = SETTINGS["crypto"]
    return aes_cbc(data, fit(crypto["bodyKey"], 16), fit(crypto["bodyIV"], 16))


def file_encrypt(data, key_text):
    n = len(key_text)
    return aes_cbc(data, fit(key_text, 16 if n <= 15 else 24 if n <= 23 else 32))


def js(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode()


def envelope(data, error=0, message="ok", **control):
    head = {"version": "1.0", "type": 101, "error": error, "message": message,
            "serverTime": 1767225600000}
    head.update(control)
    return js({"control": head, "data": data})


def write(target, files):
    folder = CORPUS / target
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for name, data in files.items():
        (folder / name).write_bytes(data)


def zip_bytes(entries, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as archive:
        for name, data in entries:
            archive.writestr(name, data)
    return out.getvalue()


def keys_read_in(folders):
    """The quoted names in the features' model sources: the reply keys their parsers read."""
    keys = set()
    for folder in folders:
        for source in sorted((ROOT / "app" / folder).rglob("*.cpp")):
            if "Model" in source.parts:
                keys.update(re.findall(r'"([A-Za-z][A-Za-z0-9_]{1,40})"', source.read_text()))
    return sorted(keys)


def parser_replies(folders):
    """Replies naming every key the features read: as texts with a list of such objects
    under each key that names a list (plain and gzip), as numbers, with the wrong kinds,
    nested just within the reader's depth limit and far beyond it, and an error envelope."""
    keys = keys_read_in(folders)
    listy = re.compile(r"(list|array|items|records|datas?)$", re.IGNORECASE)

    def filled(value):
        return {k: value for k in keys}

    def with_lists(value):
        row = filled(value)
        return {k: ([row] if listy.search(k) else value) for k in keys}

    within = json.dumps(filled("1")).encode()
    for _ in range(120):
        within = b'{"list":[' + within + b"]}"
    deep = b"[" * 50000 + b"]" * 50000
    return {
        "texts": envelope(with_lists("12.50")),
        "numbers": envelope(filled(3)),
        "wrong-kinds": envelope(filled({"x": None})),
        "nulls-and-empty": envelope(filled(None)) + b" ",
        "gzip": gzip.compress(envelope(with_lists(0)), mtime=0),
        "error": envelope(filled(""), error=-20401, message="kicked"),
        "deep-within-limit": b'{"control":{"error":0},"data":' + within + b"}",
        "deep": b'{"control":{"error":0},"data":' + deep + b"}",
    }


def main():
    layer = {"versionUpdateInfo": {"version": "2.0", "url": "https://example.com/app"},
             "giveMePraiseInfo": {"reviewStatus": 1}, "serverTime": 1767225600000,
             "birthdayInfo": {"name": "x"}, "notificationInfo": {"title": "t", "ld": 2}}
    red_dot = {"account": {"experienceGoldId": "7"}, "event": {"eventId": 3},
               "announcement": {"announcementId": "9"}, "plan": {"updateTagId": "1"}}
    write("reply_form", {
        "layer": envelope(layer),
        "red-dot-gzip": gzip.compress(envelope(red_dot), mtime=0),
        "config-center": envelope({"showAdvertisement": "1", "showPraise": 0,
                                   "tabId": "4", "tabImageDownloadUrl": "https://x/y.zip"}),
        "error-text-numbers": envelope({"tabId": 5}, error="1001abc", message="kicked",
                                       serverTime="17e2", type="12"),
        "no-control": js({"data": {"tabId": None}}),
        "not-object": b"[1,2,3]",
        "truncated": envelope(layer)[:40],
        "gzip-broken": gzip.compress(envelope(layer), mtime=0)[:30],
        "empty": b"",
        "deep-within-limit": b'{"control":{"error":0},"data":{"a":' + b"[" * 126 + b"]" * 126 + b"}}",
        "deep": b'{"control":{"error":0},"data":' + b"[" * 50000 + b"]" * 50000 + b"}",
    })

    notices = {"listData": [{"announcementId": "1", "title": "t", "content": "c",
                             "time": "2026-01-01", "stickStatus": 1, "type": 2,
                             "url": "https://x", "headImageUrl": "https://x/i.png"}],
               "topTitle": "news"}
    bank = {"bankStatus": "1", "buyStatus": 0, "buyToken": "tok", "checkType": 2,
            "isBindCard": True, "isBuyFirst": "0", "smsCountDownTime": 60,
            "payCheck": {"paymentPasswordStatus": 1, "verifyStatus": "1"},
            "latitude": 31.2, "longitude": "121.5"}
    script = base64.b64encode(body_encrypt(b"document.title = 'ok';")).decode()
    write("reply_json", {
        "announcements": b"0" + envelope(notices),
        "bank-status": b"0" + envelope(bank),
        "operation": b"0" + envelope({"bannerStatus": 1, "imageUrl": "https://x/b.png",
                                      "linkUrl": "https://x"}),
        "withdrawals": b"0" + envelope({"approvalStatus": "2", "isBindCard": 1}),
        "script": b"0" + envelope({"encryptCode": script}),
        "error": b"0" + envelope(None, error=2001, message="session ended"),
        "encrypted": b"1" + base64.b64encode(body_encrypt(envelope(bank))),
        "gzip": b"2" + gzip.compress(envelope(notices), mtime=0),
        "bad-padding": b"1" + base64.b64encode(b"\x01" * 32),
        "big-numbers": b"0" + b'{"control":{"error":1e400,"type":18446744073709551616},"data":{}}',
        "broken": b"0" + b'{"control":{"error":',
        "deep-within-limit": b"0" + b'{"control":{"error":0},"data":{"a":' + b"[" * 126
                             + b"]" * 126 + b"}}",
        "deep": b"0" + b'{"control":{"error":0},"data":' + b"{\"a\":" * 50000 + b"1"
                + b"}" * 50000 + b"}",
        "deep-encrypted": b"1" + base64.b64encode(
            body_encrypt(b'{"control":{"error":0},"data":' + b"[" * 50000 + b"]" * 50000 + b"}")),
    })

    write("reply_pages", parser_replies(
        ["QVBindCards", "QVWithdrawals", "QVBuy", "QVTradeResult", "QVHome", "QVSecondDetails",
         "QVCurrentBaby", "QVAccount", "QVSetting", "QVChangeCard", "QVDiscovery", "QVShake"]))
    write("reply_plans", parser_replies(
        ["QVPlansList", "QVTradeRecords", "QVAddRate", "QVSevenDaysPlan"]))
    write("reply_saving_plans", parser_replies(
        ["QVDreamPlan", "QVSalaryPlan", "QVRentOrMortgagePlan"]))
    write("reply_credit_card", parser_replies(["QVCreditCardPayment"]))

    write("body_cipher", {
        "body": b"0" + body_encrypt(envelope({"a": 1})),
        "body-empty-text": b"0" + body_encrypt(b""),
        "body-bad-length": b"0" + bytes(range(15)),
        "body-bad-padding": b"0" + bytes(range(32)),
        "script": b"1" + base64.b64encode(body_encrypt("console.log('出金');".encode())),
        "script-not-utf8": b"1" + base64.b64encode(body_encrypt(b"\xff\xfe")),
        "script-lines": b"1" + base64.encodebytes(body_encrypt(b"x" * 100)),
        "file-key16": b"2" + bytes([10]) + b"sessionkey" + file_encrypt(b'{"user":1}', "sessionkey"),
        "file-key24": b"2" + bytes([20]) + b"k" * 20 + file_encrypt(b"cache", "k" * 20),
        "file-key32": b"2" + bytes([30]) + b"z" * 30 + file_encrypt(b"x" * 40, "z" * 30),
        "file-damaged": b"2" + bytes([3]) + b"abc" + bytes(range(17)),
    })

    write("base64", {
        "plain": b"SGVsbG8sIHdvcmxkIQ==",
        "lines": base64.encodebytes(bytes(range(120))),
        "non-canonical": b"QR==",
        "pad-inside": b"QQ==QQ==",
        "leftover": b"QUJDR",
        "junk": b"\x00\xff*&^%$ SGk",
    })

    text = envelope({"k": "v" * 50})
    member = gzip.compress(text, mtime=0)
    bad_crc = bytearray(member)
    bad_crc[-5] ^= 0xFF
    raw = zlib.compressobj(9, zlib.DEFLATED, -15)
    raw_bytes = raw.compress(text) + raw.flush()
    write("gzip", {
        "auto-gzip": b"0" + member,
        "gzip": b"1" + member,
        "gzip-two-members": b"1" + member + gzip.compress(b"tail", mtime=0),
        "gzip-truncated": b"1" + member[: len(member) // 2],
        "gzip-bad-crc": b"1" + bytes(bad_crc),
        "zlib": b"2" + zlib.compress(text),
        "raw": b"3" + raw_bytes,
        "auto-zlib-dict": b"0" + bytes([0x78, 0xBB]) + b"\0\0\0\1" + b"\x03\0",
        "bomb": b"1" + gzip.compress(b"\0" * 200000, mtime=0),
    })

    value = {"name": "宝宝", "count": 3, "ratio": 0.25, "on": True,
             "when": __import__("datetime").datetime(2026, 1, 1),
             "blob": b"\x00\x01\x02", "list": [1, "two", [3.5]], "nested": {"a": {}}}
    binary = plistlib.dumps(value, fmt=plistlib.FMT_BINARY)
    deep = b"<plist><array>" * 300 + b"</array></plist>" * 300
    write("plist", {
        "xml": plistlib.dumps(value),
        "binary": binary,
        "binary-uid": plistlib.dumps({"$top": plistlib.UID(7)}, fmt=plistlib.FMT_BINARY),
        "binary-big-int": plistlib.dumps([2**63 + 5, -1], fmt=plistlib.FMT_BINARY),
        "binary-truncated": binary[: len(binary) - 12],
        "xml-unclosed": b'<?xml version="1.0"?><plist><dict><key>a</key><string>b',
        "deep": deep,
        "magic-only": b"bplist00",
        # Damaged state files: keys holding U+0000 (UTF-16 and ASCII, top level and nested),
        # a UID as the top object, a string holding a NUL.
        "binary-key-utf16-nul": plistlib.dumps({"中\0": "xyz"}, fmt=plistlib.FMT_BINARY),
        "binary-key-ascii-nul": plistlib.dumps({"list": [{"a\0b": 1}]},
                                               fmt=plistlib.FMT_BINARY),
        "binary-top-uid": plistlib.dumps(plistlib.UID(7), fmt=plistlib.FMT_BINARY),
        "binary-string-nul": plistlib.dumps(["a\0b"], fmt=plistlib.FMT_BINARY),
    })

    sound = zip_bytes([("res/", b""), ("res/index.html", b"<html></html>" * 5),
                       ("res/img/a.bin", bytes(range(256)))])
    corrupt = bytearray(zip_bytes([("a.txt", b"hello hello hello")], zipfile.ZIP_STORED))
    corrupt[corrupt.index(b"hello")] ^= 1
    write("zip", {
        "sound": sound,
        "stored": zip_bytes([("x", b"1"), ("y/z", b"2")], zipfile.ZIP_STORED),
        "climbs-out": zip_bytes([("../escape.txt", b"no")]),
        "absolute": zip_bytes([("/etc/x", b"no")]),
        "file-and-folder": zip_bytes([("a", b"1"), ("a/b", b"2")]),
        "bad-crc": bytes(corrupt),
        "truncated": sound[: len(sound) - 30],
        "empty-archive": zip_bytes([]),
    })

    # qv-server's requests: mode byte, target line, body (ServerRequestFuzzer.cpp).
    def request(mode, target, body=b""):
        return bytes([mode]) + target.encode() + b"\n" + body
    write("server_request", {
        "new-sms-float-type": request(0, "v1/phoneNumber/change/sms/send",
                                      b'{"phoneNumber":"13900002222","type":1e300}'),
        "new-true-type": request(0, "v1/phoneNumber/change/sms/send",
                                 b'{"phoneNumber":"13900002222","type":true}'),
        "new-huge-unsigned": request(0, "v1/operation/banners",
                                     b'{"bannerType":18446744073709551615}'),
        "new-change-check": request(0, "v1/phoneNumber/change/check",
                                    '{"oldPhoneNumber":"13800001234","newPhoneNumber":"13900002222"}'.encode()),
        "new-not-object": request(0, "v1/recharge/status", b"[1,2,3]"),
        "new-not-json": request(0, "v1/recharge/status", b"{\"a\":"),
        "new-withdraw-amounts": request(0, "v1/cash/withdraw",
                                        b'{"amount":"1e400","cashType":-1.5}'),
        "get-status": request(1, "v1/recharge/status?latitude=0&longitude=0"),
        "get-banner-float": request(1, "v1/operation/banners?bannerType=2.5"),
        "get-dream-picture": request(1, "/images/dreamPlan/default.png"),
        "get-unknown": request(1, "v9/nothing/here?x=%zz"),
        "old-send-code": request(2, "v5/sendAuthCode?",
                                 b"phoneNumber=13900002222&type=1&channel=1&validateCode=&openId=&"
                                 b"sign=00&time=2026-01-01%2008:00:00"),
        "old-send-code-type6": request(2, "v5/sendAuthCode?",
                                       b"phoneNumber=13800001234&type=6&channel=1"),
        "old-login": request(2, "v5/regLoginAccount",
                             b"phoneNumber=13900002222&authCode=123456&sign=00&deviceSign=x"),
        "old-captcha": request(2, "v3/captcha/getOpenId", b""),
        "raw-multipart": request(3, "POST /app/uploadHeadImageByStream",
                                 b"Content-Type: multipart/form-data; boundary=XX\n\n"
                                 b"--XX\r\nContent-Disposition: form-data; name=\"file\"; "
                                 b"filename=\"a.jpg\"\r\n\r\nabc\r\n--XX--\r\n"),
        "raw-bad-method": request(3, "PATCH /app/v1/recharge/status", b"\n"),
        "raw-old-form": request(3, "POST /app/v5/sendAuthCode?",
                                b"Content-Type: application/x-www-form-urlencoded\n\n"
                                b"phoneNumber=%ZZ&type=99"),
    })


if __name__ == "__main__":
    main()
