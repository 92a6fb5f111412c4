#pragma once

#include "platform/relatorio/LayoutEtiquetas.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <climits>
#include <functional>

class QFont;
class QFontMetricsF;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace db {
class DataSet;
}

namespace relatorio {

// One text of the label band: a fixed caption, a field of the report's data
// set, or a label whose text the need-data handler sets.
struct TextoBanda {
    QString nome; // "QRLabel1", "QRDBText1", ...
    PosicaoTexto posicao;
    QString campo; // field of the data set; empty for a caption or label
    QString texto; // the caption, or the text last set

    static TextoBanda doCampo(const QString& nome, PosicaoTexto posicao, const QString& campo) {
        return {nome, posicao, campo, {}};
    }
    static TextoBanda rotulo(const QString& nome, PosicaoTexto posicao, const QString& texto = {}) {
        return {nome, posicao, {}, texto};
    }
};

// A label report: one band repeated over pages of labels. Its rows come from
// a data set (one label per row, from the first) or, without one, from the
// need-data handler. It draws on any paged device: the print preview, a
// printer, a PDF file.
class RelatorioEtiquetas : public QObject {
    Q_OBJECT
public:
    explicit RelatorioEtiquetas(QObject* parent = nullptr);

    LayoutEtiquetas layout;
    QString titulo; // document name and preview caption

    void adicionaTexto(const TextoBanda& texto);
    void defineTexto(const QString& nome, const QString& texto);
    QString texto(const QString& nome) const;
    const QVector<TextoBanda>& textos() const { return m_textos; }

    void setDataSet(db::DataSet* dataSet) { m_dataSet = dataSet; }
    db::DataSet* dataSet() const { return m_dataSet; }

    // Runs before every production (also when the preview produces again).
    std::function<void()> BeforePrint;
    // Without a data set: called before the first label (MoreData true on
    // entry) and after each label (false on entry); a label is printed for
    // each call that leaves MoreData true.
    std::function<void(bool& MoreData)> NeedData;
    // Runs before each label is drawn, the data set on the label's row (the
    // band's before-print: it may set the texts of labels).
    std::function<void()> AntesDaEtiqueta;

    // Produces the whole report on the device, from its first label; on a
    // printer only the pages of its print range are drawn. Returns the number
    // of pages of the report (an empty report has one empty page).
    int produz(QPagedPaintDevice* dispositivo);
    // Writes the report (or the pages from `dePagina` to `atePagina`) to a PDF
    // file, replacing it only when whole and on the disk. Throws Erro.
    void exportaPdf(const QString& caminho, int dePagina = 1, int atePagina = INT_MAX);
    // Shows the print preview, maximised and fitted to the page width, and
    // returns when it is closed; printing goes through the system's dialog.
    void preview(QWidget* pai = nullptr);

    // Figures of the last production.
    int paginas() const { return m_paginas; }
    int etiquetas() const { return m_etiquetas; }

    // The family used for the layout's font: the preferred one when present,
    // else its metric-compatible substitute.
    static QString familiaDisponivel(const QString& preferida);
    QFont fonte() const;

    // Sets a device to the layout's paper, without margins of its own.
    void preparaDispositivo(QPagedPaintDevice* dispositivo) const;

signals:
    // The preview window is open (for whoever wants to look at it).
    void previewAberto(QWidget* janela);

private:
    int produzPaginas(QPagedPaintDevice* dispositivo, int dePagina, int atePagina);

    QVector<TextoBanda> m_textos;
    QPointer<db::DataSet> m_dataSet;
    int m_paginas = 0;
    int m_etiquetas = 0;
};

// The longest start of `texto` whose width fits in `largura`, in the units of
// `metricas`; whole characters only.
QString cortaNaLargura(const QString& texto, const QFontMetricsF& metricas, double largura);

} // namespace relatorio
