#!/usr/bin/python3
"""Local SMTP relays on 127.0.0.1 for the e-mail tests, with certificates made
for the test run.

    smtp_test_relay.py start DIR   make the certificates, start the relays in the
                                   background, wait until they listen
    smtp_test_relay.py stop DIR    stop them
    smtp_test_relay.py serve DIR   (what start runs in the background)

Relays, one port each (written to DIR/ports.txt as name=port lines):
    good       STARTTLS required, AUTH LOGIN only over TLS, certificate for
               localhost / 127.0.0.1 from the test CA (DIR/ca.der)
    plain      no STARTTLS at all, but offers AUTH in clear text
    untrusted  like good, certificate from a CA nobody trusts
    wrongname  like good, certificate from the test CA for another host name
    stall      greets, then never answers again

Every relay writes what it sees to DIR/events.txt, one event a line:
    <relay> <connection> <event> key=<base64> ...
Accepted password: the one in PASSWORD below. The test CA (kept in DIR from
run to run) has its key only in DIR; it is trusted only where a test adds
DIR/ca.der to a store (the build's own Wine prefix).
"""
import base64
import email
import email.policy
import itertools
import os
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time

PASSWORD = "relay-pass-1"
OPENSSL = "openssl"


def b64(text):
    if isinstance(text, str):
        text = text.encode("utf-8", "surrogateescape")
    return base64.b64encode(text).decode("ascii")


class EventLog:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.ids = itertools.count(1)

    def write(self, relay, conn, event, **fields):
        line = " ".join([relay, str(conn), event] +
                        ["%s=%s" % (k, b64(v)) for k, v in fields.items()])
        with self.lock:
            with open(self.path, "a") as f:
                f.write(line + "\n")


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_ca(d, name, subject):
    run(OPENSSL, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "825",
        "-keyout", os.path.join(d, name + ".key"), "-out", os.path.join(d, name + ".pem"),
        "-subj", "/CN=" + subject,
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")


def make_server_cert(d, name, ca, alt_names):
    key, csr, pem = (os.path.join(d, name + ext) for ext in (".key", ".csr", ".pem"))
    ext = os.path.join(d, name + ".ext")
    with open(ext, "w") as f:
        f.write("basicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n"
                "subjectAltName=" + alt_names + "\n")
    run(OPENSSL, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
        "-subj", "/CN=" + name)
    run(OPENSSL, "x509", "-req", "-in", csr, "-days", "30",
        "-CA", os.path.join(d, ca + ".pem"), "-CAkey", os.path.join(d, ca + ".key"),
        "-set_serial", str(int(time.time() * 1000)), "-out", pem, "-extfile", ext)


def make_certificates(d):
    # The trusted CA is kept from run to run (tests add it to the Wine prefix's
    # root store, which then holds one test CA and not one per run).
    if not os.path.exists(os.path.join(d, "ca.der")):
        make_ca(d, "ca", "Trivane Test Relay CA")
        run(OPENSSL, "x509", "-in", os.path.join(d, "ca.pem"), "-outform", "DER",
            "-out", os.path.join(d, "ca.der"))
    make_ca(d, "otherca", "Untrusted Test CA")
    make_server_cert(d, "good", "ca", "DNS:localhost,IP:127.0.0.1")
    make_server_cert(d, "wrongname", "ca", "DNS:other.example")
    make_server_cert(d, "untrusted", "otherca", "DNS:localhost,IP:127.0.0.1")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def tls_context(d, name):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(os.path.join(d, name + ".pem"), os.path.join(d, name + ".key"))
    return ctx


def start_smtp_relay(log, relay, port, ctx):
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import SMTP, AuthResult

    class RecordingSMTP(SMTP):
        def connection_made(self, transport):
            if not hasattr(self, "conn_id"):
                self.conn_id = next(log.ids)
                log.write(relay, self.conn_id, "connect")
            super().connection_made(transport)

        async def smtp_STARTTLS(self, arg):
            log.write(relay, self.conn_id, "starttls")
            await super().smtp_STARTTLS(arg)

        async def smtp_QUIT(self, arg):
            log.write(relay, self.conn_id, "quit")
            await super().smtp_QUIT(arg)

    def over_tls(server):
        return 1 if server._tls_protocol is not None else 0

    class Handler:
        async def handle_EHLO(self, server, session, envelope, hostname, responses):
            log.write(relay, server.conn_id, "ehlo", tls=str(over_tls(server)), name=hostname)
            session.host_name = hostname
            return responses

        async def handle_DATA(self, server, session, envelope):
            message = email.message_from_bytes(envelope.original_content or envelope.content,
                                               policy=email.policy.default)
            html = ""
            name = ""
            attached = b""
            for part in message.walk():
                if part.get_content_type() == "text/html":
                    html = part.get_content()
                elif part.get_content_disposition() == "attachment":
                    name = part.get_filename() or ""
                    attached = part.get_payload(decode=True) or b""
            raw = envelope.original_content or envelope.content
            body = raw.split(b"\r\n\r\n", 1)[-1]
            longest = max((len(l) for l in body.split(b"\r\n")), default=0)
            log.write(relay, server.conn_id, "data", tls=str(over_tls(server)),
                      sender=envelope.mail_from, to=",".join(envelope.rcpt_tos),
                      subject=str(message["Subject"]), html=html, filename=name,
                      attachment=attached, longest_body_line=str(longest),
                      bare_lf=str(raw.replace(b"\r\n", b"").count(b"\n")))
            return "250 OK queued"

    def authenticator(server, session, envelope, mechanism, auth_data):
        user = auth_data.login.decode("utf-8", "replace")
        password = auth_data.password.decode("utf-8", "replace")
        log.write(relay, server.conn_id, "auth", tls=str(over_tls(server)), mechanism=mechanism,
                  user=user, password=password)
        return AuthResult(success=password == PASSWORD, handled=False)

    class RecordingController(Controller):
        def factory(self):
            return RecordingSMTP(self.handler, **self.SMTP_kwargs)

    kwargs = dict(hostname="127.0.0.1", port=port, authenticator=authenticator, ready_timeout=20)
    if ctx is not None:
        kwargs.update(tls_context=ctx, require_starttls=True, auth_require_tls=True)
    else:
        kwargs.update(auth_require_tls=False)
    controller = RecordingController(Handler(), **kwargs)
    controller.start()
    return controller


def start_stall_relay(log, port):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)

    def serve_one(conn):
        conn_id = next(log.ids)
        log.write("stall", conn_id, "connect")
        try:
            conn.sendall(b"220 stall.example ESMTP\r\n")
            while True:
                data = conn.recv(4096)
                if not data:
                    break
                log.write("stall", conn_id, "received", data=data)
        except OSError:
            pass
        finally:
            conn.close()

    def accept_loop():
        while True:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=serve_one, args=(conn,), daemon=True).start()

    threading.Thread(target=accept_loop, daemon=True).start()
    return listener


def serve(d):
    log = EventLog(os.path.join(d, "events.txt"))
    ports = {name: free_port() for name in ("good", "plain", "untrusted", "wrongname", "stall")}
    controllers = [
        start_smtp_relay(log, "good", ports["good"], tls_context(d, "good")),
        start_smtp_relay(log, "plain", ports["plain"], None),
        start_smtp_relay(log, "untrusted", ports["untrusted"], tls_context(d, "untrusted")),
        start_smtp_relay(log, "wrongname", ports["wrongname"], tls_context(d, "wrongname")),
    ]
    listener = start_stall_relay(log, ports["stall"])
    with open(os.path.join(d, "ports.tmp"), "w") as f:
        for name, port in ports.items():
            f.write("%s=%d\n" % (name, port))
    os.replace(os.path.join(d, "ports.tmp"), os.path.join(d, "ports.txt"))

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    while not stop.wait(0.5):
        pass
    listener.close()
    for c in controllers:
        c.stop()


def start(d):
    stop(d)
    os.makedirs(d, exist_ok=True)
    for name in os.listdir(d):
        if name not in ("ca.key", "ca.pem", "ca.der"):
            os.remove(os.path.join(d, name))
    make_certificates(d)
    with open(os.path.join(d, "server.log"), "w") as out:
        process = subprocess.Popen([sys.executable, os.path.abspath(__file__), "serve", d],
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                   start_new_session=True)
    with open(os.path.join(d, "server.pid"), "w") as f:
        f.write(str(process.pid))
    deadline = time.time() + 60
    while time.time() < deadline:
        if os.path.exists(os.path.join(d, "ports.txt")):
            return 0
        if process.poll() is not None:
            break
        time.sleep(0.1)
    sys.stderr.write(open(os.path.join(d, "server.log")).read())
    stop(d)
    return 1


def stop(d):
    pid_file = os.path.join(d, "server.pid")
    if not os.path.exists(pid_file):
        return 0
    pid = int(open(pid_file).read())
    os.remove(pid_file)
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return 0
    for _ in range(100):
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return 0
        time.sleep(0.1)
    os.kill(pid, signal.SIGKILL)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop", "serve"):
        sys.exit(__doc__)
    action, folder = sys.argv[1], os.path.abspath(sys.argv[2])
    if action == "serve":
        serve(folder)
    else:
        sys.exit(start(folder) if action == "start" else stop(folder))
