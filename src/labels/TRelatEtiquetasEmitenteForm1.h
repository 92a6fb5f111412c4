#pragma once

#include <QPointer>
#include <QWidget>

namespace db {
class DataSet;
}
namespace relatorio {
class RelatorioEtiquetas;
}

// Container of the issuer label report: no data set; each production prints
// one sheet of 30 labels of the issuer row as it stands in `dados` (typing not
// yet saved included). Created for one preview and freed when it closes.
class TRelatEtiquetasEmitenteForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TRelatEtiquetasEmitenteForm1(db::DataSet* dados, QWidget* parent = nullptr);

    relatorio::RelatorioEtiquetas* QuickRep1;

    // Numbers the labels of one production, from 1.
    int ContadorEtiquetas = 1;

    static constexpr int kEtiquetasPorFolha = 30;

private:
    void QuickRep1BeforePrint();
    void QuickRep1NeedData(bool& MoreData);

    QPointer<db::DataSet> m_dados;
};

extern TRelatEtiquetasEmitenteForm1* RelatEtiquetasEmitenteForm1;
