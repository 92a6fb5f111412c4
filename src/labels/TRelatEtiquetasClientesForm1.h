#pragma once

#include "labels/EnderecoEtiqueta.h"

#include <QWidget>

namespace relatorio {
class RelatorioEtiquetas;
}

// Container of the client label report: one label per row of MD->Query1, in
// query order; the address is the client row's own or, when that is empty,
// its first stored address. Created for one preview and freed when the preview closes.
class TRelatEtiquetasClientesForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TRelatEtiquetasClientesForm1(QWidget* parent = nullptr);

    relatorio::RelatorioEtiquetas* QuickRep1;

    // Before each label: its address lines.
    void QRSubDetail1BeforePrint();

private:
    EnderecosEtiquetas m_enderecos;
};

extern TRelatEtiquetasClientesForm1* RelatEtiquetasClientesForm1;
