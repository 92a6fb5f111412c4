#!/usr/bin/python3
"""Fails when a source file includes a folder its subsystem may not look at.

The application assembles the subsystems (src/app); each subsystem looks only
downwards. Usage: dependencias.py <src folder> [<tools folder>]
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


def de_src(subsistema):
    if subsistema not in PERMITIDOS:
        return set()  # an unknown folder must be given its rule first
    return PERMITIDOS[subsistema]


def autoteste():
    with tempfile.TemporaryDirectory() as d:
        arquivos = {
            "shell/Ok.cpp": '#include "data/MD.h"\n#include "db/Query.h"\n#include "Local.h"\n',
            "shell/Ruim.cpp": '#include "clients/ModuloClientes.h"\n',
            "email/Ruim.h": '#include "quotes/TOrcamentosForm1.h"\n',
            "data/Ruim.cpp": '#include "ui/Dialogos.h"\n#include "shell/Download.h"\n',
            "quotes/Ok.cpp": '#include "email/TEnviarEmailForm1.h"\n',
            "app/Ok.cpp": '#include "support/ModuloSuporte.h"\n',
            "novo/X.cpp": '#include "data/MD.h"\n',
        }
        for caminho, texto in arquivos.items():
            os.makedirs(os.path.join(d, os.path.dirname(caminho)), exist_ok=True)
            with open(os.path.join(d, caminho), "w", encoding="utf-8") as f:
                f.write(texto)
        achadas = sorted(os.path.relpath(a.split(":")[0], d) for a in violacoes(d, de_src))
        esperadas = sorted(["shell/Ruim.cpp", "email/Ruim.h", "data/Ruim.cpp", "novo/X.cpp"])
        if achadas != esperadas:
            print("autoteste: esperado", esperadas, "achado", achadas)
            return 1
    print("autoteste: ok")
    return 0


def main(argv):
    if argv[1:] == ["--autoteste"]:
        return autoteste()
    achadas = violacoes(argv[1], de_src)
    if len(argv) > 2:
        achadas += violacoes(argv[2], lambda _: PERMITIDOS_FERRAMENTAS)
    for a in achadas:
        print(a)
    print(f"{len(achadas)} inclusões fora das regras")
    return 1 if achadas else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
