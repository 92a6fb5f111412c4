#!/usr/bin/python3
"""A misbehaving SMTP peer on loopback for the client's defence tests.

  servidor_smtp_hostil.py COMPORTAMENTO [--cert C --chave K] [--atraso MS]
                          [--linhas N --largura L] [--registro ARQUIVO]

listens on 127.0.0.1 on a free port, prints "PORTA <n>" and serves each
connection in its own thread with one behaviour:

  injeta            offers STARTTLS and answers it with "220" followed, in the
                    same write, by replies for EHLO, MAIL, RCPT, DATA and the
                    end of the data; after the handshake it answers 530 to
                    everything (a man in the middle that the real server
                    refuses)
  injeta-atrasado   the same, the injected replies sent 300 ms after the "220"
  continua          "220-" continuation lines without end
  goteja            "220 " and then one byte every --atraso ms without ever
                    ending the line (gives up after 20 s)
  lento             a server that accepts everything, each reply sent
                    --atraso ms after the command
  grande            accepts EHLO and answers MAIL FROM with a 550 of --linhas
                    lines of --largura characters

Every line received is appended to --registro when given.
"""
import argparse
import socket
import ssl
import sys
import threading
import time

INJETADO = (b"250 ehlo injetado\r\n250 2.1.0 remetente injetado\r\n"
            b"250 2.1.5 destinatario injetado\r\n354 dados injetados\r\n"
            b"250 2.0.0 mensagem injetada\r\n")


class Conexao:
    def __init__(self, sock, a):
        self.sock = sock
        self.a = a
        self.entrada = b""

    def linha(self):
        while b"\n" not in self.entrada:
            dados = self.sock.recv(65536)
            if not dados:
                raise EOFError
            self.entrada += dados
        linha, self.entrada = self.entrada.split(b"\n", 1)
        if self.a.registro:
            with open(self.a.registro, "ab") as f:
                f.write(linha.rstrip(b"\r") + b"\n")
        return linha.rstrip(b"\r").decode("utf-8", "replace")

    def envia(self, dados):
        self.sock.sendall(dados)

    def injeta(self, atrasado):
        self.envia(b"220 hostil.invalid ESMTP\r\n")
        while True:
            cmd = self.linha().upper()
            if cmd.startswith("EHLO"):
                self.envia(b"250-hostil.invalid\r\n250-AUTH LOGIN\r\n250 STARTTLS\r\n")
            elif cmd == "STARTTLS":
                if atrasado:
                    self.envia(b"220 2.0.0 pronto\r\n")
                    time.sleep(0.3)
                    self.envia(INJETADO)
                else:
                    self.envia(b"220 2.0.0 pronto\r\n" + INJETADO)
                break
            else:
                self.envia(b"502 5.5.1 nao\r\n")
        contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexto.load_cert_chain(self.a.cert, self.a.chave)
        self.sock = contexto.wrap_socket(self.sock, server_side=True)
        self.entrada = b""
        while True:
            self.linha()
            self.envia(b"530 5.7.0 Must issue a STARTTLS command first\r\n")

    def continua(self):
        bloco = b"220-linha de continuacao sem fim\r\n" * 2000
        fim = time.monotonic() + 60
        while time.monotonic() < fim:
            self.envia(bloco)

    def goteja(self):
        self.envia(b"220 ")
        fim = time.monotonic() + 20
        while time.monotonic() < fim:
            time.sleep(self.a.atraso / 1000.0)
            self.envia(b"x")

    def lento(self):
        def responde(texto):
            time.sleep(self.a.atraso / 1000.0)
            self.envia(texto)
        responde(b"220 lento.invalid ESMTP\r\n")
        while True:
            cmd = self.linha().upper()
            if cmd.startswith("EHLO"):
                responde(b"250-lento.invalid\r\n250 8BITMIME\r\n")
            elif cmd == "DATA":
                responde(b"354 fim com <CRLF>.<CRLF>\r\n")
                while self.linha() != ".":
                    pass
                responde(b"250 2.0.0 aceita\r\n")
            elif cmd == "QUIT":
                responde(b"221 2.0.0 tchau\r\n")
                return
            else:
                responde(b"250 2.0.0 ok\r\n")

    def grande(self):
        self.envia(b"220 grande.invalid ESMTP\r\n")
        while True:
            cmd = self.linha().upper()
            if cmd.startswith("EHLO"):
                self.envia(b"250 grande.invalid\r\n")
            elif cmd.startswith("MAIL"):
                texto = b"x" * self.a.largura
                self.envia(b"".join(b"550-" + texto + b"\r\n"
                                    for _ in range(self.a.linhas - 1)))
                self.envia(b"550 " + texto + b"\r\n")
            else:
                self.envia(b"250 ok\r\n")


def atende(sock, a):
    c = Conexao(sock, a)
    try:
        if a.comportamento == "injeta":
            c.injeta(False)
        elif a.comportamento == "injeta-atrasado":
            c.injeta(True)
        else:
            getattr(c, a.comportamento)()
    except (EOFError, OSError, ssl.SSLError):
        pass
    finally:
        try:
            c.sock.close()
        except OSError:
            pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("comportamento", choices=["injeta", "injeta-atrasado", "continua",
                                             "goteja", "lento", "grande"])
    p.add_argument("--cert")
    p.add_argument("--chave")
    p.add_argument("--atraso", type=int, default=50)
    p.add_argument("--linhas", type=int, default=100)
    p.add_argument("--largura", type=int, default=1000)
    p.add_argument("--registro")
    a = p.parse_args()
    servidor = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    servidor.bind(("127.0.0.1", 0))
    servidor.listen(8)
    print("PORTA %d" % servidor.getsockname()[1], flush=True)
    while True:
        sock, _ = servidor.accept()
        threading.Thread(target=atende, args=(sock, a), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
