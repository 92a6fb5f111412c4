#pragma once

#include "db/ValoresLinha.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class QSqlQuery;

namespace db {

// A value bound to a statement: by name (":Par0"), or by position when the
// name is empty.
struct Vinculo {
    QString nome;
    QVariant valor;
};
using Vinculos = QVector<Vinculo>;

// A statement with the values it needs bound.
struct Comando {
    QString texto;
    Vinculos vinculos;
};

// Prepares `comando` on `q` (forward only), binds `vinculos` and runs it. A
// failure raises the layer's ErroBanco (db/ErroSqlite.h); when it is not one of
// the file's own conditions (disk full, locked, ...) the text names the
// statement, so a bad statement can be told from a bad value.
void executa(QSqlQuery& q, const QString& comando, const Vinculos& vinculos = {});
void executa(QSqlQuery& q, const Comando& comando);
// Runs a statement that gives one value (a count, a maximum) and returns it.
QVariant executaValor(const QString& conexao, const Comando& comando);

// Runs a reading statement on `conexao` and hands its rows to `leitor`. Where
// the engine keeps statements between runs (Dialeto::keepsStatements), the
// statement prepared for the same text is run again instead of a new one, and
// finished when `leitor` returns, so it holds no read lock afterwards.
void executaLendo(const QString& conexao, const Comando& comando,
                  const std::function<void(QSqlQuery&)>& leitor);
// The columns to read from a statement's rows: `colunas` in their order (-1
// reads as an invalid value), and `chave` as each row's integer key (-1: none).
struct EscolhaColunas {
    int chave = -1;
    QVector<int> colunas;
};
// Picks them from the statement's column names (no quotes, no table before a
// dot).
using EscolheColunas = std::function<EscolhaColunas(const QStringList& nomes)>;
// Takes one row's key and chosen values; it may move the values away.
using RecebeLinha = std::function<void(qint64 chave, ValoresLinha& valores)>;
// Runs a reading statement on `conexao` and hands each row's chosen values to
// `recebe`. On a file database the rows come straight from the engine, kept
// prepared as by executaLendo; the columns not chosen cost nothing, and text
// is converted only when a row's values are first read.
void executaLendoLinhas(const QString& conexao, const Comando& comando,
                        const EscolheColunas& escolhe, const RecebeLinha& recebe);
// Forgets the statements kept for `conexao`: before it closes, and when its
// schema changes.
void esqueceComandos(const QString& conexao);

} // namespace db
