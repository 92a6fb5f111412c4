#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace db {

// What a data set's statement is: the one rule that makes a set live, and
// the forms the layer gives a read-only statement.

// The parts of a live statement: "SELECT * FROM <table>" with an optional
// WHERE and an ORDER BY of plain columns (no JOIN, GROUP, UNION, LIMIT,
// HAVING), whose rows map one to one onto rows of the table.
struct SelecaoViva {
    QString tabela;
    QString condicao; // may name :Par0; empty when none
    QStringList colunasOrdem;
    QVector<bool> descendente;
};
// Nothing for a statement that gives a read-only set.
std::optional<SelecaoViva> selecaoViva(const QString& comando);

// The statement gives rows (SELECT, WITH, VALUES) and can be opened.
bool devolveLinhas(const QString& comando);
// The statement as a named subquery, "(...) AS conjunto", without its final
// semicolon (a server engine wants every subquery named).
QString subconsulta(const QString& comando);
bool nomeiaPar0(const QString& comando);

} // namespace db
