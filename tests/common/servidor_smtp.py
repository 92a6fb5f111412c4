#!/usr/bin/python3
"""Loopback SMTP server for the tests (Debian's python3-aiosmtpd).

  servidor_smtp.py certificados PASTA
      makes a throw-away CA (ca.pem) and server certificates with openssl:
      servidor.pem (127.0.0.1 and localhost, signed by the CA), nome-errado.pem
      (another host name), expirado.pem (expired in 2020) and estranho.pem
      (signed by a CA nobody trusts), all for the key servidor.key.

  servidor_smtp.py servir --pasta PASTA [--tls nenhum|starttls|implicito]
                   [--cert C --chave K] [--auth LOGIN,PLAIN] [--usuario U --senha S]
                   [--recusa ENDERECO]...
      listens on 127.0.0.1 on a free port, prints "PORTA <n>" and stores each
      message received as PASTA/<n>.eml and, parsed with the email package,
      PASTA/<n>.json.
"""
import argparse
import asyncio
import email
import email.policy
import hashlib
import json
import os
import ssl
import subprocess
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def certificados(pasta):
    os.makedirs(pasta, exist_ok=True)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    for ca, nome in (("ca", "Ravelo Teste CA"), ("outra-ca", "CA Desconhecida")):
        openssl("req", "-x509", *ec, "-keyout", ca + ".key", "-out", ca + ".pem",
                "-days", "30", "-subj", "/CN=" + nome,
                "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=pasta)
    openssl("req", "-new", *ec, "-keyout", "servidor.key", "-out", "servidor.csr",
            "-subj", "/CN=Servidor SMTP de teste", cwd=pasta)
    with open(os.path.join(pasta, "ca.cnf"), "w") as f:
        f.write("[ca]\ndefault_ca=padrao\n[padrao]\ndatabase=index.txt\n"
                "new_certs_dir=.\nserial=serial\ndefault_md=sha256\n"
                "policy=qualquer\nunique_subject=no\n[qualquer]\ncommonName=supplied\n")
    for nome, san, ca, datas in (
            ("servidor", "IP:127.0.0.1,DNS:localhost", "ca", None),
            ("nome-errado", "DNS:outro.exemplo.invalid", "ca", None),
            ("expirado", "IP:127.0.0.1,DNS:localhost", "ca",
             ("20200101000000Z", "20200201000000Z")),
            ("estranho", "IP:127.0.0.1,DNS:localhost", "outra-ca", None)):
        with open(os.path.join(pasta, nome + ".ext"), "w") as f:
            f.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                    "subjectAltName=" + san + "\n")
        open(os.path.join(pasta, "index.txt"), "w").close()
        with open(os.path.join(pasta, "serial"), "w") as f:
            f.write(os.urandom(8).hex() + "\n")
        datas_args = (["-startdate", datas[0], "-enddate", datas[1]] if datas
                      else ["-days", "30"])
        openssl("ca", "-batch", "-notext", "-config", "ca.cnf", "-cert", ca + ".pem",
                "-keyfile", ca + ".key", "-in", "servidor.csr", "-out", nome + ".pem",
                "-extfile", nome + ".ext", *datas_args, cwd=pasta)


class Caixa:
    """Keeps what arrives and answers RCPT as told."""

    def __init__(self, pasta, recusados):
        self.pasta = pasta
        self.recusados = {r.lower() for r in recusados}
        self.numero = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.recusados:
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 2.1.5 OK"

    async def handle_DATA(self, server, session, envelope):
        self.numero += 1
        base = os.path.join(self.pasta, "%03d" % self.numero)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.content)
        msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
        anexos = []
        for parte in msg.iter_attachments():
            dados = parte.get_payload(decode=True) or b""
            anexos.append({"nome": parte.get_filename(),
                           "tipo": parte.get_content_type(),
                           "tamanho": len(dados),
                           "sha256": hashlib.sha256(dados).hexdigest()})
        corpo = msg.get_body(("plain",))
        de = msg["from"]
        dados = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "usuario": getattr(session, "usuario_ravelo", None),
            "tls": (session.ssl is not None
                    or server.transport.get_extra_info("ssl_object") is not None),
            "cabecalhos": [k.lower() for k in msg.keys()],
            "de": de.addresses[0].addr_spec if de else None,
            "de_nome": de.addresses[0].display_name if de else None,
            "para": [a.addr_spec for a in msg["to"].addresses] if msg["to"] else [],
            "assunto": str(msg["subject"]),
            "data": str(msg["date"]),
            "message_id": str(msg["message-id"]),
            "tipo": msg.get_content_type(),
            "corpo": corpo.get_content() if corpo is not None else None,
            "anexos": anexos,
            "defeitos": [str(d) for p in msg.walk() for d in p.defects],
        }
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(dados, f, ensure_ascii=False)
        os.replace(base + ".json.tmp", base + ".json")
        return "250 2.0.0 Ok: queued as %03d" % self.numero


def servir(a):
    contexto = None
    if a.tls != "nenhum":
        contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexto.load_cert_chain(a.cert, a.chave)
    caixa = Caixa(a.pasta, a.recusa)

    def autenticador(server, session, envelope, mecanismo, dados):
        ok = (isinstance(dados, LoginPassword)
              and dados.login.decode() == a.usuario
              and dados.password.decode() == a.senha)
        if ok:
            session.usuario_ravelo = a.usuario
        return AuthResult(success=ok, handled=False)

    mecanismos = [m for m in a.auth.split(",") if m]
    exclui = [m for m in ("LOGIN", "PLAIN") if m not in mecanismos]
    kwargs = dict(hostname="teste.ravelo.invalid", auth_require_tls=False,
                  auth_exclude_mechanism=exclui, data_size_limit=50 * 1024 * 1024)
    if mecanismos:
        kwargs["authenticator"] = autenticador
    if a.tls == "starttls":
        kwargs["tls_context"] = contexto
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def fabrica():
        return SMTP(caixa, loop=loop, **kwargs)

    servidor = loop.run_until_complete(loop.create_server(
        fabrica, "127.0.0.1", 0,
        ssl=contexto if a.tls == "implicito" else None))
    porta = servidor.sockets[0].getsockname()[1]
    print("PORTA %d" % porta, flush=True)
    loop.run_forever()


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="comando", required=True)
    c = sub.add_parser("certificados")
    c.add_argument("pasta")
    s = sub.add_parser("servir")
    s.add_argument("--pasta", required=True)
    s.add_argument("--tls", default="nenhum", choices=["nenhum", "starttls", "implicito"])
    s.add_argument("--cert")
    s.add_argument("--chave")
    s.add_argument("--auth", default="")
    s.add_argument("--usuario", default="")
    s.add_argument("--senha", default="")
    s.add_argument("--recusa", action="append", default=[])
    a = p.parse_args()
    if a.comando == "certificados":
        certificados(a.pasta)
    else:
        servir(a)


if __name__ == "__main__":
    sys.exit(main())
