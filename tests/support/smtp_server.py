#!/usr/bin/python3
"""A real SMTP server for one test program, on a free port of 127.0.0.1.

serve DIR [options]  stores every message as received in the Maildir DIR/mail,
                     prints "READY <port> <certificate or ->" and runs until
                     stdin closes or SIGTERM arrives.
dump DIR             prints what arrived in DIR as JSON, decoded by Python's
                     own mail parser (a decoder independent of the sender's).

Side files in DIR: auth.log (one line per AUTH attempt: user, whether the
password matched, whether the connection was encrypted) and ehlo.log (the
EHLO/HELO names). Passwords are never written down.
"""

import argparse
import asyncio
import email
import email.policy
import json
import mailbox
import os
import re
import signal
import ssl
import subprocess
import sys

from aiosmtpd.smtp import SMTP, AuthResult


class Recorder:
    def __init__(self, folder, args):
        self.folder = folder
        self.maildir = mailbox.Maildir(os.path.join(folder, "mail"), create=True)
        self.reject = args.reject or []
        self.close_after = args.close_after
        self.defer_once = args.defer_once
        self.deferred = False
        self.slow_data = args.slow_data
        self.sequence = 0

    def log(self, name, line):
        with open(os.path.join(self.folder, name), "a", encoding="utf-8") as f:
            f.write(line + "\n")

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        self.log("ehlo.log", hostname)
        return responses

    async def handle_HELO(self, server, session, envelope, hostname):
        session.host_name = hostname
        self.log("ehlo.log", hostname)
        return "250 {}".format(server.hostname)

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        # A server that takes N messages on one connection, then says goodbye.
        if self.close_after and getattr(session, "delivered", 0) >= self.close_after:
            asyncio.get_running_loop().call_later(0.05, server.transport.close)
            self.log("closed.log", str(session.delivered))
            return "421 4.7.0 Too many messages on this connection, closing"
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if any(r in address for r in self.reject):
            return "550 5.1.1 <{}>: Recipient address rejected".format(address)
        if self.defer_once and self.defer_once in address and not self.deferred:
            self.deferred = True
            self.log("deferred.log", address)
            return "450 4.2.0 <{}>: Mailbox busy, try again later".format(address)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.slow_data:
            # A server that scans the message before it answers.
            await asyncio.sleep(self.slow_data)
        session.delivered = getattr(session, "delivered", 0) + 1
        self.sequence += 1
        # The envelope goes in front of the message exactly as it came.
        head = "X-Sequence: {}\r\nX-Peer: {}:{}\r\nX-MailFrom: {}\r\nX-RcptTo: {}\r\n".format(
            self.sequence, session.peer[0], session.peer[1], envelope.mail_from, ", ".join(envelope.rcpt_tos))
        self.maildir.add(head.encode("ascii") + envelope.original_content)
        return "250 OK"


class Server(SMTP):
    """aiosmtpd, taking the empty reverse path as other servers do."""

    async def smtp_MAIL(self, arg):
        if arg is not None and re.fullmatch(r"(?i)FROM:\s*<>", arg.strip()):
            if await self.check_helo_needed() or await self.check_auth_needed("MAIL"):
                return
            if self.envelope.mail_from:
                return await self.push("503 Error: nested MAIL command")
            self.envelope.mail_from = "<>"
            return await self.push("250 OK")
        return await super().smtp_MAIL(arg)


def make_certificate(folder):
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    return cert, context


async def serve(args):
    os.makedirs(args.dir, exist_ok=True)
    recorder = Recorder(args.dir, args)
    loop = asyncio.get_running_loop()
    stop = loop.create_future()

    def finish():
        if not stop.done():
            stop.set_result(None)

    loop.add_signal_handler(signal.SIGTERM, finish)
    # The test program holds stdin open; when it goes, so does the server.
    loop.add_reader(sys.stdin.fileno(), lambda: finish() if not os.read(sys.stdin.fileno(), 4096) else None)

    cert, context = (None, None)
    if args.starttls or args.implicit_tls:
        cert, context = make_certificate(args.dir)

    if args.silent:
        held = []

        def hold(reader, writer):
            held.append(writer)

        server = await asyncio.start_server(hold, "127.0.0.1", 0)
    else:
        user, _, password = (args.auth or "").partition(":")

        def authenticator(server, session, envelope, mechanism, auth_data):
            login = auth_data.login.decode("utf-8", "replace")
            matched = auth_data.password.decode("utf-8", "replace") == password
            recorder.log("auth.log", "{} {} {}".format(login, "ok" if matched and login == user else "bad",
                                                      "tls" if session.ssl or args.implicit_tls else "plain"))
            return AuthResult(success=matched and login == user, handled=False)

        def factory():
            return Server(recorder, hostname="vantrel-test", decode_data=False,
                          tls_context=context if args.starttls else None,
                          require_starttls=args.starttls and args.require_tls,
                          authenticator=authenticator if args.auth else None,
                          auth_required=bool(args.auth) and args.auth_required,
                          # With TLS from the first byte aiosmtpd does not know it is encrypted.
                          auth_require_tls=not (args.auth_without_tls or args.implicit_tls))

        server = await loop.create_server(factory, "127.0.0.1", 0,
                                          ssl=context if args.implicit_tls else None)
    port = server.sockets[0].getsockname()[1]
    print("READY {} {}".format(port, cert or "-"), flush=True)
    await stop
    server.close()


def header_addresses(message, name):
    value = message.get(name)
    if value is None:
        return None
    return [[a.display_name, a.addr_spec] for a in value.addresses]


def dump(folder):
    out = []
    box = mailbox.Maildir(os.path.join(folder, "mail"), create=True)
    for key in box.keys():
        raw = box.get_bytes(key)
        envelope, _, data = raw.partition(b"X-RcptTo: ")
        rcpt_line, _, content = data.partition(b"\r\n")
        head = email.message_from_bytes(envelope + b"\r\n", policy=email.policy.default)
        message = email.message_from_bytes(content, policy=email.policy.default)
        body = message.get_body() if message.is_multipart() else message
        plain = message.get_body(preferencelist=("plain",)) if message.is_multipart() else None
        lines = content.split(b"\r\n")
        out.append({
            "sequence": int(head["X-Sequence"]),
            "peer": head["X-Peer"],
            "mailFrom": head["X-MailFrom"],
            "rcptTo": [r for r in rcpt_line.decode("ascii").split(", ") if r],
            "from": header_addresses(message, "From"),
            "to": header_addresses(message, "To"),
            "cc": header_addresses(message, "Cc"),
            "subject": message.get("Subject"),
            "date": message.get("Date"),
            "messageId": message.get("Message-ID"),
            "mimeVersion": message.get("MIME-Version"),
            "contentType": body.get_content_type(),
            "charset": body.get_content_charset(),
            "transferEncoding": body.get("Content-Transfer-Encoding"),
            "body": body.get_content(),
            "topType": message.get_content_type(),
            "plain": plain.get_content() if plain is not None else None,
            "headerNames": [k for k in message.keys()],
            "defects": [type(d).__name__ for d in message.defects]
                       + [type(d).__name__ for k in message.keys() for d in getattr(message[k], "defects", [])],
            "bareLineFeeds": content.replace(b"\r\n", b"").count(b"\n"),
            "longestLine": max(len(line) for line in lines),
            "raw": content.decode("latin-1"),
        })
    out.sort(key=lambda m: m["sequence"])
    json.dump(out, sys.stdout)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["serve", "dump"])
    parser.add_argument("dir")
    parser.add_argument("--starttls", action="store_true", help="offer STARTTLS with a new self-signed certificate")
    parser.add_argument("--require-tls", action="store_true", help="refuse everything but STARTTLS before it")
    parser.add_argument("--implicit-tls", action="store_true", help="TLS from the first byte (smtps)")
    parser.add_argument("--auth", help="user:password that AUTH accepts")
    parser.add_argument("--auth-required", action="store_true", help="no mail before a successful AUTH")
    parser.add_argument("--auth-without-tls", action="store_true", help="offer AUTH on a plain connection too")
    parser.add_argument("--reject", action="append", help="refuse recipients whose address contains this text")
    parser.add_argument("--close-after", type=int, help="421 and close after this many messages on a connection")
    parser.add_argument("--defer-once", help="450 the first RCPT whose address contains this text")
    parser.add_argument("--slow-data", type=float, help="seconds to wait before answering the data")
    parser.add_argument("--silent", action="store_true", help="accept connections and never answer")
    args = parser.parse_args()
    if args.command == "dump":
        dump(args.dir)
    else:
        asyncio.run(serve(args))


if __name__ == "__main__":
    main()
