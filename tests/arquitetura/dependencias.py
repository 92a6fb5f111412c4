#!/usr/bin/python3
"""Fails when a source file includes a folder its subsystem may not look at,
or speaks the database engine's own language outside the storage layer.

The application assembles the subsystems (src/app); each subsystem looks only
downwards. The engine's header, PRAGMAs and its catalogue table belong to
src/platform/db (the dialect) and to the backup tool, which copies the engine's
files by design. Usage: dependencias.py <src folder> [<tools folder>]
       dependencias.py --autoteste
"""
import os
import re
import sys
import tempfile

BASE = {"platform"}
DADOS = BASE | {"data"}
CASCA = DADOS | {"shell"}
# Which folders each folder of src/ may include.
PERMITIDOS = {
    "platform": BASE,
    "data": DADOS,
    "shell": CASCA,
    "clients": CASCA | {"clients"},
    "email": CASCA | {"email"},
    "quotes": CASCA | {"clients", "email", "quotes"},
    "labels": CASCA | {"labels"},
    "backup": CASCA | {"backup"},
    "support": CASCA | {"support"},
    "app": None,  # the wiring: everything
}
# Companion programs link only the core library (the linker holds them to
# it); they never reach into the application's wiring.
PERMITIDOS_FERRAMENTAS = set(PERMITIDOS) - {"app"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# Include roots that stand for src/platform (its folder is on the include path).
RAIZES_PLATAFORMA = {"db", "ui", "Erro.h", "platform"}


def pasta_incluida(caminho):
    primeiro = caminho.split("/", 1)[0]
    if primeiro in RAIZES_PLATAFORMA:
        return "platform"
    if "/" not in caminho:
        return None  # a file beside the includer
    return primeiro


def violacoes(raiz, permitidos_de):
    achadas = []
    for pasta, _, arquivos in os.walk(raiz):
        for nome in sorted(arquivos):
            if not nome.endswith((".h", ".cpp")):
                continue
            arquivo = os.path.join(pasta, nome)
            relativo = os.path.relpath(arquivo, raiz)
            permitidos = permitidos_de(relativo.split(os.sep, 1)[0])
            if permitidos is None:
                continue
            with open(arquivo, encoding="utf-8") as f:
                for n, linha in enumerate(f, 1):
                    m = INCLUDE.match(linha)
                    if not m:
                        continue
                    alvo = pasta_incluida(m.group(1))
                    if alvo is not None and alvo not in permitidos:
                        achadas.append(f"{arquivo}:{n}: inclui {m.group(1)}")
    return achadas


# Text of the engine (SQLite) that only its own places may hold.
MOTOR = re.compile(r"sqlite3\.h|\bPRAGMA\b|sqlite_master", re.IGNORECASE)
# "#pragma once" is the compiler's, not the engine's.
PRAGMA_COMPILADOR = re.compile(r"^\s*#\s*pragma\b")
# The backup tool copies SQLite files and the move to a server reads one: both
# by design.
LUGARES_DO_MOTOR = {"platform/db", "BackupRavelo", "MigraPostgresql"}


def motor_fora_do_lugar(raiz):
    achadas = []
    for pasta, _, arquivos in os.walk(raiz):
        relativa = os.path.relpath(pasta, raiz).replace(os.sep, "/")
        if any(relativa == l or relativa.startswith(l + "/") for l in LUGARES_DO_MOTOR):
            continue
        for nome in sorted(arquivos):
            if not nome.endswith((".h", ".cpp")):
                continue
            arquivo = os.path.join(pasta, nome)
            with open(arquivo, encoding="utf-8") as f:
                for n, linha in enumerate(f, 1):
                    m = MOTOR.search(linha)
                    if m and not PRAGMA_COMPILADOR.match(linha):
                        achadas.append(f"{arquivo}:{n}: {m.group(0)} fora de src/platform/db")
    return achadas


def de_src(subsistema):
    if subsistema not in PERMITIDOS:
        return set()  # an unknown folder must be given its rule first
    return PERMITIDOS[subsistema]


def confere(nome, arquivos, procura, esperadas):
    """Writes `arquivos` into a new folder; True when `procura` flags exactly `esperadas`."""
    with tempfile.TemporaryDirectory() as d:
        for caminho, texto in arquivos.items():
            os.makedirs(os.path.join(d, os.path.dirname(caminho)), exist_ok=True)
            with open(os.path.join(d, caminho), "w", encoding="utf-8") as f:
                f.write(texto)
        achadas = sorted(os.path.relpath(a.split(":")[0], d) for a in procura(d))
    if achadas != sorted(esperadas):
        print(f"autoteste ({nome}): esperado", sorted(esperadas), "achado", achadas)
        return False
    return True


def autoteste():
    inclusoes = {
        "shell/Ok.cpp": '#include "data/MD.h"\n#include "db/Query.h"\n#include "Local.h"\n',
        "shell/Ruim.cpp": '#include "clients/ModuloClientes.h"\n',
        "email/Ruim.h": '#include "quotes/TOrcamentosForm1.h"\n',
        "data/Ruim.cpp": '#include "ui/Dialogos.h"\n#include "shell/Download.h"\n',
        "quotes/Ok.cpp": '#include "email/TEnviarEmailForm1.h"\n',
        "app/Ok.cpp": '#include "support/ModuloSuporte.h"\n',
        "novo/X.cpp": '#include "data/MD.h"\n',
    }
    motor = {
        "platform/db/Dialeto.cpp": '#include <sqlite3.h>\nq.exec("PRAGMA table_info(T)");\n',
        "platform/db/sub/X.cpp": 'q.exec("SELECT name FROM sqlite_master");\n',
        "BackupRavelo/Copia.cpp": "#include <sqlite3.h>\n",
        "data/Ok.h": "#pragma once\n// the layer reads the schema for us\n",
        "data/Cabecalho.cpp": '#include "sqlite3.h"\n',
        "quotes/Ajuste.cpp": 'exec("PRAGMA synchronous=OFF;");\n',
        "quotes/Minusculo.cpp": 'exec("pragma synchronous=OFF;");\n',
        "importa-cep/main.cpp": 'q.exec("SELECT 1 FROM SQLITE_MASTER");\n',
        "platform/Perto.cpp": "#include <sqlite3.h>\n",
    }
    ok = confere("inclusões", inclusoes, lambda d: violacoes(d, de_src),
                 ["shell/Ruim.cpp", "email/Ruim.h", "data/Ruim.cpp", "novo/X.cpp"])
    ok = confere("banco de dados", motor, motor_fora_do_lugar,
                 ["data/Cabecalho.cpp", "quotes/Ajuste.cpp", "quotes/Minusculo.cpp",
                  "importa-cep/main.cpp", "platform/Perto.cpp"]) and ok
    if not ok:
        return 1
    print("autoteste: ok")
    return 0


def main(argv):
    if argv[1:] == ["--autoteste"]:
        return autoteste()
    achadas = violacoes(argv[1], de_src)
    motor = motor_fora_do_lugar(argv[1])
    if len(argv) > 2:
        achadas += violacoes(argv[2], lambda _: PERMITIDOS_FERRAMENTAS)
        motor += motor_fora_do_lugar(argv[2])
    for a in achadas + motor:
        print(a)
    print(f"{len(achadas)} inclusões fora das regras")
    print(f"{len(motor)} trechos do banco de dados fora de src/platform/db")
    return 1 if achadas or motor else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
