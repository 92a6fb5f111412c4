/*
 * Turns a PDF into words with positions, so that tests can check where text was printed. The
 * constructor does all the work: it runs pdftotext, reads the result and fills one PaginaPdf per
 * page, which todas() and conta() then search.
 */
#pragma once

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QVector>

// The words of a PDF with their boxes, as poppler's pdftotext reads them,
// in millimetres from the page's top-left corner.
struct PalavraPdf {
    QString texto;
    double x = 0, y = 0, x2 = 0, y2 = 0;
};

struct PaginaPdf {
    double largura = 0, altura = 0; // millimetres
    QVector<PalavraPdf> palavras;

    // Words with exactly this text.
    QVector<PalavraPdf> todas(const QString& texto) const {
        QVector<PalavraPdf> r;
        for (const PalavraPdf& p : palavras)
            if (p.texto == texto)
                r.append(p);
        return r;
    }
};

// Check erro before using paginas: after a failure the list is empty, and conta() returns 0 just
// as for a word that is absent.
class LeituraPdf {
public:
    // Reads the file; `erro` holds what went wrong, empty when it was read.
    explicit LeituraPdf(const QString& arquivo) {
        // Deleted with its contents when the constructor ends, by which time the output has been
        // read.
        QTemporaryDir pasta;
        const QString saida = pasta.filePath(QStringLiteral("palavras.html"));
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), arquivo, saida});
        // Also covers a pdftotext that is not installed: waitForFinished() returns false when the
        // process did not start.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            erro = QStringLiteral("pdftotext falhou: ") +
                   QString::fromLocal8Bit(p.readAllStandardError());
            return;
        }
        QFile f(saida);
        if (!f.open(QIODevice::ReadOnly)) {
            erro = QStringLiteral("sem saída do pdftotext");
            return;
        }
        const QString html = QString::fromUtf8(f.readAll());
        static const QRegularExpression rePagina(
            QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
        // The text group can stop at "<" because that character is escaped inside a word.
        static const QRegularExpression rePalavra(QStringLiteral(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
        // PDF points are 1/72 inch: an A4 width of 595.276 points becomes 210 mm.
        constexpr double mm = 25.4 / 72.0;
        qsizetype pos = 0;
        for (;;) {
            const auto mp = rePagina.match(html, pos);
            if (!mp.hasMatch())
                break;
            PaginaPdf pagina;
            pagina.largura = mp.captured(1).toDouble() * mm;
            pagina.altura = mp.captured(2).toDouble() * mm;
            const qsizetype fim = html.indexOf(QStringLiteral("</page>"), mp.capturedEnd());
            // Searches only up to this page's end tag, so words of later pages are not counted
            // here.
            auto it = rePalavra.globalMatch(html.mid(mp.capturedEnd(), fim - mp.capturedEnd()));
            while (it.hasNext()) {
                const auto m = it.next();
                // Decodes the entities, so "&amp;" is stored as "&" and can be searched as
                // printed.
                pagina.palavras.append(
                    {QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText(),
                     m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm,
                     m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm});
            }
            paginas.append(pagina);
            pos = fim;
        }
    }

    QString erro;
    QVector<PaginaPdf> paginas;

    int conta(const QString& texto) const {
        int n = 0;
        for (const PaginaPdf& p : paginas)
            n += p.todas(texto).size();
        return n;
    }
};
