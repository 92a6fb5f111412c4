#pragma once

#include <QWidget>

namespace relatorio {
class RelatorioEtiquetas;
}

// Container of the client label report: one label per row of MD->Query1, in
// query order. Created for one preview and freed when the preview closes.
class TRelatEtiquetasClientesForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TRelatEtiquetasClientesForm1(QWidget* parent = nullptr);

    relatorio::RelatorioEtiquetas* QuickRep1;
};

extern TRelatEtiquetasClientesForm1* RelatEtiquetasClientesForm1;
