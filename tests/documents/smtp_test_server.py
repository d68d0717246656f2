#!/usr/bin/python3
"""Loopback SMTP servers for the mail tests.

Makes a test certificate authority for the run and writes its certificate to DIR/ca.pem,
then serves on free loopback ports:
  starttls  STARTTLS required before AUTH, certificate from the test authority
  implicit  TLS from the first byte, certificate from the test authority
  plain     no STARTTLS at all; AUTH would be accepted in clear (to prove it is never tried)
  unknown   STARTTLS with a certificate from an authority nobody trusts
  antiguo   STARTTLS that only speaks TLS 1.0 and 1.1
Prints one JSON line with the ports, then serves until standard input closes.
Every AUTH attempt goes to DIR/auth.jsonl; every message to DIR/msg-N.eml (raw) and
DIR/msg-N.json (envelope and parsed parts).
"""
import asyncio
import base64
import datetime
import email
import email.policy
import ipaddress
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

OUT = sys.argv[1]
USER = sys.argv[2]
PASSWORD = sys.argv[3]


def name(cn):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, cn)])


def make_ca(cn):
    key = ec.generate_private_key(ec.SECP256R1())
    now = datetime.datetime.utcnow()
    cert = (x509.CertificateBuilder().subject_name(name(cn)).issuer_name(name(cn))
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=2))
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .add_extension(x509.KeyUsage(digital_signature=True, content_commitment=False,
                                         key_encipherment=False, data_encipherment=False,
                                         key_agreement=False, key_cert_sign=True, crl_sign=True,
                                         encipher_only=False, decipher_only=False), critical=True)
            .sign(key, hashes.SHA256()))
    return key, cert


def make_server_cert(ca_key, ca_cert, tag):
    key = ec.generate_private_key(ec.SECP256R1())
    now = datetime.datetime.utcnow()
    cert = (x509.CertificateBuilder().subject_name(name("localhost")).issuer_name(ca_cert.subject)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=2))
            .add_extension(x509.SubjectAlternativeName([
                x509.DNSName("localhost"), x509.DNSName("smtp.gmail.test"), x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]), critical=False)
            .add_extension(x509.ExtendedKeyUsage([x509.oid.ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
            .sign(ca_key, hashes.SHA256()))
    cert_path = os.path.join(OUT, tag + "-cert.pem")
    key_path = os.path.join(OUT, tag + "-key.pem")
    with open(cert_path, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(key_path, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert_path, key_path)
    return ctx


def write_json_line(path, obj):
    with open(path, "a", encoding="utf-8") as f:
        f.write(json.dumps(obj) + "\n")


class Recorder:
    def __init__(self, server_name):
        self.server_name = server_name

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and \
            auth_data.login.decode() == USER and auth_data.password.decode() == PASSWORD
        write_json_line(os.path.join(OUT, "auth.jsonl"), {
            "server": self.server_name, "mechanism": mechanism,
            "tls": session.ssl is not None or self.server_name == "implicit",
            "login": auth_data.login.decode(errors="replace") if isinstance(auth_data, LoginPassword) else "",
            "ok": ok})
        return AuthResult(success=ok, handled=False)

    async def handle_DATA(self, server, session, envelope):
        n = len([f for f in os.listdir(OUT) if f.startswith("msg-") and f.endswith(".eml")]) + 1
        raw = envelope.original_content
        with open(os.path.join(OUT, "msg-%d.eml" % n), "wb") as f:
            f.write(raw)
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        parts = []
        for part in msg.walk():
            if part.is_multipart():
                continue
            payload = part.get_payload(decode=True) or b""
            parts.append({
                "content_type": part.get("Content-Type", ""),
                "type": part.get_content_type(),
                "charset": part.get_content_charset() or "",
                "transfer_encoding": part.get("Content-Transfer-Encoding", ""),
                "disposition": part.get("Content-Disposition", ""),
                "filename": part.get_filename() or "",
                "data": base64.b64encode(payload).decode()})
        summary = {
            "server": self.server_name,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": session.ssl is not None or self.server_name == "implicit",
            "authenticated": bool(session.authenticated),
            "headers": {k.lower(): str(v) for k, v in msg.items()},
            "raw_headers": {k.lower(): v for k, v in email.message_from_bytes(raw, policy=email.policy.compat32).items()},
            "content_type": msg.get_content_type(),
            "multipart": msg.is_multipart(),
            "parts": parts}
        with open(os.path.join(OUT, "msg-%d.json" % n), "w", encoding="utf-8") as f:
            json.dump(summary, f)
        return "250 OK"


async def main():
    ca_key, ca_cert = make_ca("Autoridad de pruebas de correo")
    with open(os.path.join(OUT, "ca.pem"), "wb") as f:
        f.write(ca_cert.public_bytes(serialization.Encoding.PEM))
    good_ctx = make_server_cert(ca_key, ca_cert, "server")
    other_key, other_cert = make_ca("Autoridad desconocida")
    unknown_ctx = make_server_cert(other_key, other_cert, "unknown")
    # A server that only speaks TLS 1.0 and 1.1, which the client no longer accepts.
    old_ctx = make_server_cert(ca_key, ca_cert, "antiguo")
    old_ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
    old_ctx.minimum_version = ssl.TLSVersion.TLSv1
    old_ctx.maximum_version = ssl.TLSVersion.TLSv1_1

    loop = asyncio.get_running_loop()
    ports = {}

    async def serve(tag, tls_context=None, implicit_context=None, auth_require_tls=True):
        rec = Recorder(tag)
        factory = lambda: SMTP(rec, hostname="smtp.prueba.local", tls_context=tls_context,
                               authenticator=rec.authenticate, auth_require_tls=auth_require_tls)
        srv = await loop.create_server(factory, "127.0.0.1", 0, ssl=implicit_context)
        ports[tag] = srv.sockets[0].getsockname()[1]
        return srv

    servers = [
        await serve("starttls", tls_context=good_ctx),
        await serve("implicit", implicit_context=good_ctx, auth_require_tls=False),
        await serve("plain", auth_require_tls=False),
        await serve("unknown", tls_context=unknown_ctx),
        await serve("antiguo", tls_context=old_ctx),
    ]
    print(json.dumps(ports), flush=True)

    done = loop.create_future()

    def on_stdin():
        if not os.read(sys.stdin.fileno(), 4096) and not done.done():
            done.set_result(None)

    loop.add_reader(sys.stdin.fileno(), on_stdin)
    await done
    for s in servers:
        s.close()


asyncio.run(main())
