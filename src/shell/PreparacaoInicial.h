#pragma once

#include <QString>
#include <QStringList>

// Where an installation keeps the files a data root starts from.
struct OrigemPreparacao {
    QString pastaDados;     // menu/Configuracoes.txt and cep/Cep_<UF>.csv
    QString pastaProgramas; // the companion programs this installation ships
};

// The installed files, found relative to the running program the way the
// package lays them out (<bin>/../share/ravelo, <bin>/../libexec/ravelo).
OrigemPreparacao origemInstalada();

// Makes a data root usable off-line from the files of an installation:
//  - the default tree menu where the data root has none;
//  - the sample postal codes of each state whose table is missing;
//  - the companion programs copied into EXE when the copy there differs, with
//    their digests recorded in the settings.
// What is already in place stays (a menu fetched from the server, imported
// postal codes); a folder or file the origin lacks is skipped. Safe to run at
// every start. Returns one line per change made; throws Erro on a failure.
QStringList preparaRaizDados(const OrigemPreparacao& origem);
