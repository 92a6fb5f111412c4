#!/usr/bin/python3
"""Loopback FTP server for the tests.

    servidor_ftp.py PASTA USUARIO SENHA [--tls CERT CHAVE]

Serves PASTA to one user on 127.0.0.1 (a free port); with --tls the control
and data connections must use TLS (explicit FTPS, AUTH TLS). Prints the port
on the first line of its output once it listens, then serves until killed.
"""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class DadosTLS(TLS_DTPHandler):
    """Data channel that lets the TLS handshake run before the transfer
    command: libcurl starts it as soon as the data connection is made, and the
    stock handler would take the early bytes for a disconnect."""

    def readable(self):
        if getattr(self, "_ssl_accepting", False):
            return True
        return super().readable()

    def handle_close(self):
        # The peer may close while whole TLS records still wait in the SSL
        # layer: store them before the transfer counts as complete.
        if self.receive and not self._closed and self.file_obj is not None:
            try:
                while True:
                    bloco = self.socket.recv(65536)
                    if not bloco:
                        break
                    self.file_obj.write(bloco)
            except Exception:
                pass
        super().handle_close()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("pasta")
    p.add_argument("usuario")
    p.add_argument("senha")
    p.add_argument("--tls", nargs=2, metavar=("CERT", "CHAVE"))
    a = p.parse_args()
    # Only problems reach the test's output.
    logging.basicConfig(level=logging.WARNING)

    autorizador = DummyAuthorizer()
    autorizador.add_user(a.usuario, a.senha, a.pasta, perm="elradfmwMT")
    if a.tls:
        handler = TLS_FTPHandler
        handler.certfile, handler.keyfile = a.tls
        handler.tls_control_required = True
        handler.tls_data_required = True
        handler.dtp_handler = DadosTLS
    else:
        handler = FTPHandler
    handler.authorizer = autorizador
    handler.banner = "ravelo teste"
    servidor = FTPServer(("127.0.0.1", 0), handler)
    print(servidor.socket.getsockname()[1], flush=True)
    servidor.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
