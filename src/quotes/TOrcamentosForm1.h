#pragma once

#include "db/Table.h"
#include "shell/JanelaModulo.h"

#include <QString>
#include <QVector>

class GradeDados;
class QAction;
class QEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

// The quote wizard: finds the client (page 0), then takes the description,
// date and total (page 1) and the four item lists (pages 2 to 5), kept in
// working tables until the quote is completed, cancelled or the window closes.
//
// What completion and the send window read:
// - PaginaAtual (0 to 5), NumeroOrcAtual (the stored quote being edited, 0 for
//   a new one), CodClienteAtual and NomeClienteAtual: the chosen client, kept
//   when page 0 is left (MD->Query1 may have moved or closed since, when the
//   client registry was used);
// - Memo1 (description), MaskEdit1 (date, dd/MM/yyyy), Edit2 (total, with the
//   system's decimal separator);
// - Table2 to Table5, the working tables (executed services, materials used,
//   materials on the client's account, extra services), open from page 1 on;
// - AjustarForm(), which returns the wizard to page 0 and discards the quote.
class TOrcamentosForm1 : public JanelaModulo {
    Q_OBJECT
public:
    explicit TOrcamentosForm1(QWidget* parent = nullptr);
    ~TOrcamentosForm1() override;

    int PaginaAtual = 0;
    int NumeroOrcAtual = 0;
    int CodClienteAtual = 0;
    QString NomeClienteAtual;

    // Back to page 0: every box emptied, the quote's lists discarded.
    void AjustarForm();
    // Lists the chosen client's quotes in MD->Query2, starts the working
    // tables over and, when there are quotes, opens the open-quotes list.
    void BuscarOrcamento();
    // The status text for the quote and the chosen client.
    void MostraStatus();
    QString textoStatus() const;
    // Table2 to Table5 in page order.
    QVector<db::Table*> tabelasTrabalho();

    db::Table Table2;
    db::Table Table3;
    db::Table Table4;
    db::Table Table5;
    // "Servicos.tmp", the description handed to the report generator (completion).
    db::Table Table6;

    QMenu* Cadastros1;
    QAction* Clientes1;

    QFrame* PanelPesquisa;
    QGroupBox* GroupBox1;
    QLineEdit* Edit1;
    GradeDados* DBGrid1;

    QFrame* PanelServicos;
    QPlainTextEdit* Memo1;
    QLineEdit* MaskEdit1;
    QLineEdit* Edit2;
    // The sum of the four lists beside the Total, which stays the user's.
    QLabel* LabelSoma;
    QPushButton* BotaoUsaSoma; // "Usar &soma": the Total takes the sum
    QLabel* LabelAvisoAvancar; // what AVANÇAR waits for, while it is off

    QFrame* PanelServicosExec;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QPushButton* BitBtn1;
    GradeDados* DBGrid2;
    QPushButton* SpeedButton5;

    QFrame* PanelMatUtilizado;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QPushButton* BitBtn2;
    GradeDados* DBGrid3;
    QPushButton* SpeedButton6;

    QFrame* PanelMatContCliente;
    QLineEdit* Edit8;
    QLineEdit* Edit9;
    QLineEdit* Edit10;
    QPushButton* BitBtn3;
    GradeDados* DBGrid4;
    QPushButton* SpeedButton7;

    QFrame* PanelServExtras;
    QLineEdit* Edit11;
    QLineEdit* Edit12;
    QPushButton* BitBtn4;
    GradeDados* DBGrid5;
    QPushButton* SpeedButton8;

    QPushButton* SpeedButton1; // VOLTAR
    QPushButton* SpeedButton2; // AVANÇAR
    QPushButton* SpeedButton3; // CONCLUIR
    QPushButton* SpeedButton4; // CANCELAR OPERAÇÃO
    QPushButton* BotaoAbrePdf; // the stored quote's PDF in the desktop's viewer

    // The sum of the Valor of the four lists, as LabelSoma shows it.
    double somaItens() const { return m_soma; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    void montaTela();
    QFrame* painelItens(const char* nome, int lista, QLineEdit* descricao, QLineEdit* quantidade,
                        QLineEdit* valor, QPushButton* lancar, GradeDados* grade,
                        QPushButton* excluir, const QStringList& nomes);
    void FormShow() override;
    void FormClose() override;
    void Edit1KeyUp();
    // AVANÇAR and the client buttons follow the rows found so far.
    void atualizaBotoesPesquisa();
    void ligaPesquisaEmFatias();
    void Edit2Change();
    void Memo1Change();
    // AVANÇAR on page 1: on once the description and the Total both hold text.
    void atualizaAvancarPagina1();
    void Edit2Exit();
    bool Edit2KeyPress(QLineEdit* caixa, QKeyEvent* tecla); // true when the key is handled
    // Pastes the clipboard into a numeric box in the box's form, or tells why not.
    void colaNumero(QLineEdit* caixa, bool selecao = false);
    void menuCaixaNumerica(QLineEdit* caixa, const QPoint& ponto);
    void DBGrid1Escolhe(); // Enter or double-click on a client found
    void atualizaSoma();
    void BotaoUsaSomaClick();
    void BotaoAbrePdfClick();
    void SpeedButton1Click(); // VOLTAR
    void SpeedButton2Click(); // AVANÇAR
    void SpeedButton3Click(); // CONCLUIR
    void SpeedButton4Click(); // CANCELAR OPERAÇÃO
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void Sair1Click();
    void Clientes1Click();

    void trocaPagina(QFrame* sai, QFrame* entra, QWidget* foco);
    void lanca(int lista, QLineEdit* descricao, QLineEdit* quantidade, QLineEdit* valor);
    void exclui(int lista);
    void descartaTabelas();

    QLabel* m_painel[3] = {};
    QVector<QLineEdit*> m_numericas;
    double m_soma = 0;
};

extern TOrcamentosForm1* OrcamentosForm1;
