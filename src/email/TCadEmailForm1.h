#pragma once

#include "shell/JanelaModulo.h"

class ClienteSmtp;
class GradeDados;
class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

// "Cadastro de E-mail": stores the sending accounts, deletes them, and F2
// sends a test message from the account selected in the grid to its own
// address, logging the exchange.
class TCadEmailForm1 : public JanelaModulo {
    Q_OBJECT
public:
    explicit TCadEmailForm1(QWidget* parent = nullptr);
    ~TCadEmailForm1() override;

    QAction* Testar1; // F2 anywhere in the window
    QGroupBox* GroupBox1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QComboBox* ComboBox1;
    QPushButton* SpeedButton1;
    GradeDados* DBGrid1;
    QPlainTextEdit* Memo1;
    QPushButton* SpeedButton2;
    ClienteSmtp* IdSMTP1;

    // Opens the window (in the normal state) or brings it to the front.
    static TCadEmailForm1* abre();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void montaTela();
    void FormShow() override;
    void FormClose() override;
    void Mostra();
    void SpeedButton1Click(); // "&Gravar"
    void SpeedButton2Click(); // "&Excluir"
    void FormKeyDown();       // F2: test send
    void confirmaEdicaoDaGrade();

    bool m_testando = false;
};

extern TCadEmailForm1* CadEmailForm1;
