#pragma once

#include "shell/JanelaModulo.h"

#include <QString>

class GradeDados;
class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTabWidget;

// The client registry: browses all clients one at a time, creates, saves and
// deletes them, keeps their addresses and contacts, checks CPF and CNPJ and
// fills the street from the postal-code tables.
class TCadClientesForm1 : public JanelaModulo {
    Q_OBJECT
public:
    explicit TCadClientesForm1(QWidget* parent = nullptr);
    ~TCadClientesForm1() override;

    // Shows the current row of MD->QyCadClientes with its details, addresses
    // and contacts (the client search calls it after moving the list).
    void Navegar();

    // "S" while a blank client is being entered, empty otherwise.
    const QString& novoCliente() const { return NovoCliente; }

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* MaskEdit1;
    QLineEdit* MaskEdit2;
    QLineEdit* Edit16;
    QLineEdit* Edit17;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QGroupBox* GroupBox2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QLineEdit* Edit8;
    QLineEdit* Edit9;
    QComboBox* ComboBox1;
    QPushButton* BitBtn1;
    GradeDados* DBGrid1;
    QPushButton* SpeedButton8;
    QGroupBox* GroupBox3;
    QLineEdit* Edit10;
    QLineEdit* Edit11;
    QLineEdit* Edit12;
    QLineEdit* Edit13;
    QLineEdit* Edit14;
    QComboBox* ComboBox2;
    QLineEdit* Edit15;
    QPushButton* BitBtn2;
    GradeDados* DBGrid2;
    QPushButton* SpeedButton9;
    QPushButton* SpeedButton7;
    QPushButton* SpeedButton6;
    QPushButton* SpeedButton5;
    QPushButton* SpeedButton4;
    QPushButton* SpeedButton2;
    QPushButton* SpeedButton1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    void montaTela();
    void FormShow() override;
    void FormClose() override;
    void SpeedButton1Click(); // "&Novo"
    void SpeedButton2Click(); // "&Gravar"
    void SpeedButton4Click(); // "&Excluir"
    void SpeedButton5Click(); // "&Localizar"
    void SpeedButton6Click(); // "Avançar"
    void SpeedButton7Click(); // "Voltar"
    void SpeedButton8Click(); // "&Excluir Endereço"
    void SpeedButton9Click(); // "&Excluir Telefone"
    void BitBtn1Click();      // address "&OK"
    void BitBtn2Click();      // contact "&OK"
    void MaskEdit1Change();
    void MaskEdit2Change();
    void MaskEdit1Exit();
    void MaskEdit2Exit();
    void Edit4Exit();
    void Sair1Click();

    void saidaDocumento(QLineEdit* caixa, const QString& emBranco, bool (*valida)(const QString&),
                        const QString& sigla);
    void abreEnderecos(int codigo);
    void abreContatos(int codigo);
    int codigoAtual();
    void habilitaGrupos(bool habilita);

    QString NovoCliente;
    int CodClienteGravado = 0;
    bool m_navegando = false; // the window moves the focus or fills boxes itself
};

extern TCadClientesForm1* CadClientesForm1;
