#include "db/PlanoBusca.h"

#include "db/Catalogo.h"
#include "db/Connection.h"
#include "db/Dialeto.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>

namespace db {

namespace {

int g_limiteDenso = 4096;

// What the schema tells about the searched column: the only place the planner
// asks it.
class Esquema {
public:
    Esquema(const QString& conexao, const QString& tabela, const QString& coluna)
        : m_c(Catalogo::of(conexao)), m_tabela(tabela), m_coluna(coluna) {}
    QString indicePrefixo() const { return m_c.prefixIndex(m_tabela, m_coluna); }
    QString indiceTrigramas() const { return m_c.trigramIndex(m_tabela, m_coluna); }
    QString contagens(const QString& indice) const { return m_c.trigramCounts(indice); }

private:
    Catalogo& m_c;
    QString m_tabela, m_coluna;
};

// The trigrams (three characters, counted as code points) of the plain runs
// of a LIKE pattern, folded the way LIKE folds case, with where they stand:
// their position and the words (runs of characters between blanks and
// wildcards) they touch.
struct Trigram {
    QString text;
    qsizetype at = 0;
    int firstWord = 0;
    int lastWord = 0;
};

QVector<Trigram> trigramsOf(const QString& pattern, const Dialeto& d) {
    const QList<uint> points = pattern.toUcs4();
    const auto separator = [](uint c) { return c == '%' || c == '_' || QChar::isSpace(c); };
    const auto wildcard = [](uint c) { return c == '%' || c == '_'; };
    QVector<int> word(points.size());
    for (qsizetype i = 0, w = 0; i < points.size(); ++i) {
        if (separator(points[i]) && (i == 0 || !separator(points[i - 1])))
            ++w;
        word[i] = int(w);
    }
    QVector<Trigram> result;
    QStringList seen;
    for (qsizetype i = 0; i + 3 <= points.size() && result.size() < 64; ++i) {
        if (wildcard(points[i]) || wildcard(points[i + 1]) || wildcard(points[i + 2]))
            continue;
        const QString t = d.foldLikeCase(
            QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + i), 3));
        if (seen.contains(t))
            continue;
        seen << t;
        result.push_back({t, i, word[i], word[i + 2]});
    }
    return result;
}

// Up to three trigrams: the rarest, then the rarest ones that do not overlap
// those chosen, first from other words: neighbours in one word tend to come
// together and narrow little, distant ones narrow much.
QStringList rarestTrigrams(QVector<QPair<qint64, Trigram>> ranked) {
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QVector<Trigram> chosen;
    QVector<bool> taken(ranked.size(), false);
    const auto apart = [&](const Trigram& t, bool words) {
        for (const Trigram& c : chosen) {
            const bool ok = words ? t.lastWord < c.firstWord || t.firstWord > c.lastWord
                                  : std::abs(t.at - c.at) >= 3;
            if (!ok)
                return false;
        }
        return true;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < ranked.size() && chosen.size() < 3; ++i) {
            if (!taken[i] && (chosen.isEmpty() || apart(ranked[i].second, pass == 0))) {
                chosen << ranked[i].second;
                taken[i] = true;
            }
        }
    }
    QStringList texts;
    for (const Trigram& t : chosen)
        texts << t.text;
    return texts;
}

// The rarest trigrams of `pattern` by the counts kept beside the index.
QStringList rarestByCounts(const QString& conexao, const QString& counts, const QString& pattern) {
    const QVector<Trigram> trigrams = trigramsOf(pattern, Dialeto::of(conexao));
    QStringList marks;
    Vinculos values;
    for (const Trigram& t : trigrams) {
        marks << QStringLiteral("?");
        values.push_back({{}, t.text});
    }
    QHash<QString, qint64> seen;
    executaLendo(conexao,
                 {QStringLiteral("SELECT Trigrama, N FROM %1 WHERE Trigrama IN (%2)")
                      .arg(counts, marks.join(QLatin1Char(','))),
                  values},
                 [&](QSqlQuery& q) {
                     while (q.next())
                         seen.insert(q.value(0).toString(), q.value(1).toLongLong());
                 });
    QVector<QPair<qint64, Trigram>> ranked;
    for (const Trigram& t : trigrams)
        ranked.push_back({seen.value(t.text, 0), t}); // absent: in no row
    return rarestTrigrams(ranked);
}

} // namespace

void PlanoBusca::defineLimiteDenso(int correspondencias) {
    g_limiteDenso = std::max(1, correspondencias);
}

int PlanoBusca::limiteDenso() {
    return g_limiteDenso;
}

QString PlanoBusca::colunaDoLike(const QString& condicao) {
    static const QRegularExpression like(
        QStringLiteral(
            "^\\(?\\s*\\(?\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\)?\\s+LIKE\\s+:Par0\\s*\\)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return like.match(condicao).captured(1);
}

PlanoBusca PlanoBusca::escolhe(const QString& conexao, const QString& tabela, const QString& coluna,
                               const QString& padrao) {
    const Dialeto& d = Dialeto::of(conexao);
    const Esquema esquema(conexao, tabela, coluna);
    const QString key = QString::fromLatin1(kRowKey);
    static const QRegularExpression wildcard(QStringLiteral("[%_]"));

    PlanoBusca p;
    p.m_colunas = QStringLiteral("*");
    p.m_chave = key;

    if (d.plansItself()) {
        // The server's statistics choose between its prefix and trigram
        // indexes; keys come in order all the same.
        p.m_nome = QStringLiteral("server");
        p.m_origem = QStringLiteral("%1 WHERE %2")
                         .arg(tabela, d.likeCondition(coluna, padrao, &p.m_vinculos));
        p.m_origemContagem = p.m_origem;
        return p;
    }

    // The dialect's form of "<coluna> LIKE :Par0": one statement text for
    // every pattern of a plan, and the prefix's range where there is one.
    const QString like = d.likeCondition(coluna, padrao, &p.m_vinculos);
    p.m_origemContagem = QStringLiteral("%1 WHERE %2").arg(tabela, like);
    const qsizetype firstWildcard = padrao.indexOf(wildcard);
    if (firstWildcard != 0 && !padrao.isEmpty()) {
        if (const QString index = esquema.indicePrefixo(); !index.isEmpty()) {
            // Count through the index, stopping at the bound: cheap either way.
            const QString byIndex =
                QStringLiteral("%1 WHERE %2").arg(d.tableWithIndex(tabela, index), like);
            Vinculos valores = p.m_vinculos;
            valores.push_back({QStringLiteral(":Par0"), padrao});
            const int n =
                executaValor(conexao, {d.countUpTo(byIndex, g_limiteDenso), valores}).toInt();
            p.m_vazio = n == 0;
            if (n < g_limiteDenso) {
                // The index holds the key: the matching keys are ordered
                // without reading a row, and only the page's rows are read.
                p.m_nome = QStringLiteral("prefix by index");
                p.m_colunas = key;
                p.m_origem = byIndex;
                p.m_tabelaDasChaves = tabela;
            } else {
                // Matches are dense: walking the table in key order fills the
                // page soon.
                p.m_nome = QStringLiteral("prefix by table");
                p.m_origem = QStringLiteral("%1 WHERE %2").arg(d.tableWithoutIndex(tabela), like);
            }
            return p;
        }
    }

    QStringList runs;
    for (const QString& run : padrao.split(wildcard, Qt::SkipEmptyParts))
        if (run.toUcs4().size() >= 3)
            runs << run;
    const QString index = runs.isEmpty() ? QString() : esquema.indiceTrigramas();
    if (!index.isEmpty()) {
        // Candidates by the rarest trigrams, in key order; the LIKE decides.
        QStringList chosen = runs; // without counts: every run as a phrase
        if (const QString counts = esquema.contagens(index); !counts.isEmpty())
            chosen = rarestByCounts(conexao, counts, padrao);
        p.m_nome = QStringLiteral("trigrams");
        p.m_colunas = QStringLiteral("T.*");
        p.m_chave = d.trigramKey();
        p.m_vinculos.clear();
        p.m_origem =
            QStringLiteral("%1 AND %2")
                .arg(d.trigramJoin(tabela, index),
                     d.likeCondition(QStringLiteral("T.") + coluna, padrao, &p.m_vinculos));
        p.m_origemContagem = p.m_origem;
        p.m_vinculos.push_back({QStringLiteral(":Match"), d.trigramMatch(chosen)});
        return p;
    }
    // No index can narrow the pattern: scan, in slices, then page plainly.
    p.m_nome = QStringLiteral("scan");
    p.m_varredura = true;
    p.m_origem = p.m_origemContagem;
    return p;
}

Comando PlanoBusca::pagina(bool aposChave, bool paraTras, int limite) const {
    const QString dir = paraTras ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(m_colunas, m_origem);
    if (aposChave)
        sql += QStringLiteral(" AND %1 %2 :k0")
                   .arg(m_chave, paraTras ? QStringLiteral("<") : QStringLiteral(">"));
    sql += QStringLiteral(" ORDER BY %1%2 LIMIT %3").arg(m_chave, dir).arg(limite);
    if (!m_tabelaDasChaves.isEmpty())
        sql = QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3) ORDER BY %2%4")
                  .arg(m_tabelaDasChaves, m_chave, sql, dir);
    return {sql, m_vinculos};
}

Comando PlanoBusca::fatia(int limite) const {
    return {QStringLiteral("SELECT %1 FROM %2 AND %3 > :k0 AND %3 <= :k1 ORDER BY %3 LIMIT %4")
                .arg(m_colunas, m_origem, m_chave)
                .arg(limite),
            m_vinculos};
}

Comando PlanoBusca::contagem() const {
    return {QStringLiteral("SELECT COUNT(*) FROM %1").arg(m_origemContagem), m_vinculos};
}

} // namespace db
