#pragma once

#include <QPointer>
#include <QWidget>

class GradeDados;
class QPushButton;
class QStatusBar;
class TOrcamentosForm1;

// "Orçamento(s) em Aberto": the chosen client's stored quotes (MD->Query2)
// over the quote wizard. One can be reopened in the wizard, skipped for the
// new quote, or deleted for good.
class TOrcamentosExisteForm1 : public QWidget {
    Q_OBJECT
public:
    // Creates and shows the list over `assistente` unless it exists already.
    static void abre(TOrcamentosForm1* assistente);
    ~TOrcamentosExisteForm1() override;

    GradeDados* DBGrid1;
    QPushButton* SpeedButton3; // "&Excluir Selecionado"
    QPushButton* BotaoAbrePdf; // "Abrir &PDF": the current row's quote in the desktop's viewer
    QPushButton* SpeedButton2; // "&Novo"
    QPushButton* SpeedButton1; // "&Selecione"
    QStatusBar* StatusBar1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit TOrcamentosExisteForm1(TOrcamentosForm1* assistente);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void BotaoAbrePdfClick();

    QPointer<TOrcamentosForm1> m_assistente;
};

extern TOrcamentosExisteForm1* OrcamentosExisteForm1;
