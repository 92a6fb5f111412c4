#pragma once

#include "CenarioJanelas.h"
#include "OrcamentosGravados.h"
#include "Registros.h"

#include "clients/TCadClientesForm1.h"
#include "clients/TLocalizarClientesForm1.h"
#include "data/Caminhos.h"
#include "data/MD.h"
#include "quotes/ListasOrcamento.h"
#include "quotes/TOrcamentosExisteForm1.h"
#include "quotes/TOrcamentosForm1.h"
#include "shell/JanelaModulo.h"
#include "ui/GradeDados.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// The window scenario over a fresh database.
class CenarioOrcamentos : public CenarioJanelas {
public:
    CenarioOrcamentos() { amb.abreMD(); }

    TOrcamentosForm1* abre() { return abreModulo(OrcamentosForm1); }

    // Types a search and goes on to page 1 with the first client found.
    TOrcamentosForm1* escolhe(const QString& busca) {
        TOrcamentosForm1* f = OrcamentosForm1 ? OrcamentosForm1 : abre();
        f->Edit1->setFocus();
        QTest::keyClicks(f->Edit1, busca);
        QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
        return f;
    }

    // From page 1 to page `pagina`, with the description and the Total that
    // AVANÇAR needs.
    static void vaiPara(TOrcamentosForm1* f, int pagina) {
        if (f->PaginaAtual == 1) {
            if (f->Memo1->toPlainText().isEmpty())
                QTest::keyClicks(f->Memo1, "montagem");
            if (f->Edit2->text().isEmpty())
                digita(f->Edit2, QStringLiteral("100"));
        }
        while (f->PaginaAtual < pagina)
            QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
    }

    // Which working table files are in the TMP folder.
    static int arquivosDeTrabalho() {
        int n = 0;
        for (const ListaOrcamento& l : listasOrcamento())
            n += QFileInfo::exists(caminhos::tabelaTrabalho(l.arquivo)) ? 1 : 0;
        return n;
    }

    // The enabled state of VOLTAR, AVANÇAR, CONCLUIR, CANCELAR as "1010".
    static QString botoes(const TOrcamentosForm1* f) {
        QString r;
        for (const QPushButton* b :
             {f->SpeedButton1, f->SpeedButton2, f->SpeedButton3, f->SpeedButton4})
            r += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return r;
    }

    // The seven quantity and value boxes, in page order.
    static QList<QLineEdit*> caixasNumericas(const TOrcamentosForm1* f) {
        return {f->Edit2, f->Edit4, f->Edit6, f->Edit7, f->Edit9, f->Edit10, f->Edit12};
    }

    // Shows only the page holding `caixa`, as when the user has reached it.
    static void mostraPaginaDe(TOrcamentosForm1* f, const QWidget* caixa) {
        for (QFrame* p : {f->PanelServicos, f->PanelServicosExec, f->PanelMatUtilizado,
                          f->PanelMatContCliente, f->PanelServExtras})
            p->setVisible(p == caixa->parentWidget());
    }

    // The name of the one panel shown.
    static QString painel(const TOrcamentosForm1* f) {
        QStringList vistos;
        for (const QFrame* p : {f->PanelPesquisa, f->PanelServicos, f->PanelServicosExec,
                                f->PanelMatUtilizado, f->PanelMatContCliente, f->PanelServExtras})
            if (p->isVisible())
                vistos << p->objectName();
        return vistos.join(QLatin1Char('+'));
    }

    // Types into a box, replacing what it holds.
    static void digita(QLineEdit* caixa, const QString& texto) {
        caixa->setFocus();
        caixa->selectAll();
        QTest::keyClicks(caixa, texto);
    }
};
