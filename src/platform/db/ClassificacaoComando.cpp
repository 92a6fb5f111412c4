/*
 * Statements are classified by their text alone, without asking the schema. Whatever selecaoViva()
 * does not recognise gives nothing, which leaves the set read-only.
 */
#include "db/ClassificacaoComando.h"

#include <QRegularExpression>

namespace db {

std::optional<SelecaoViva> selecaoViva(const QString& comando) {
    // "SELECT * FROM Cliente WHERE Nome LIKE :Par0 ORDER BY Nome DESC, Codigo;" gives the table
    // Cliente, the condition "Nome LIKE :Par0" and the order Nome, Codigo with true, false. The
    // condition's group is lazy, so it stops before ORDER BY.
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*"
                       "(?:WHERE\\s+(.*?))?\\s*(?:ORDER\\s+BY\\s+(.+?))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(comando);
    if (!m.hasMatch())
        return std::nullopt;
    // Rows of these do not map one to one onto rows of the table.
    static const QRegularExpression unsafe(QStringLiteral("\\b(JOIN|GROUP|UNION|LIMIT|HAVING)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The whole text is searched, quoted values included: a condition on 'LIMIT' also makes the
    // set read-only.
    if (unsafe.match(comando).hasMatch())
        return std::nullopt;
    SelecaoViva out;
    out.tabela = m.captured(1);
    out.condicao = m.captured(2).trimmed();
    if (!m.captured(3).isEmpty()) {
        static const QRegularExpression col(
            QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*(ASC|DESC)?\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        // Each part adds one entry to both lists, so they share indexes. An expression or a
        // qualified name rejects the whole statement.
        for (const QString& part : m.captured(3).split(',')) {
            const auto c = col.match(part);
            if (!c.hasMatch())
                return std::nullopt;
            out.colunasOrdem << c.captured(1);
            out.descendente << (c.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) ==
                                0);
        }
    }
    return out;
}

bool devolveLinhas(const QString& comando) {
    static const QRegularExpression select(QStringLiteral("^\\s*(SELECT|WITH|VALUES)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return select.match(comando).hasMatch();
}

QString subconsulta(const QString& comando) {
    static const QRegularExpression trailing(QStringLiteral(";\\s*$"));
    QString statement = comando;
    statement.remove(trailing);
    // The line break before the bracket keeps a final "--" comment from swallowing it.
    return QStringLiteral("(\n%1\n) AS conjunto").arg(statement);
}

bool nomeiaPar0(const QString& comando) {
    return comando.contains(QLatin1String(":Par0"), Qt::CaseInsensitive);
}

} // namespace db
