#pragma once

#include "db/Table.h"
#include "shell/JanelaModulo.h"

class EditDados;
class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;

// The issuer window: keeps the firm's own address (one row of DadosEmitente)
// and prints a sheet of labels with it.
class TDadosEmitenteForm1 : public JanelaModulo {
    Q_OBJECT
public:
    explicit TDadosEmitenteForm1(QWidget* parent = nullptr);
    ~TDadosEmitenteForm1() override;

    db::Table Table1;

    EditDados* DBEdit1;        // Nome
    EditDados* DBEdit2;        // Endereco
    EditDados* DBEdit3;        // Bairro
    EditDados* DBEdit4;        // Cidade
    EditDados* DBEdit5;        // Estado
    EditDados* DBEdit6;        // Cep
    QPushButton* SpeedButton1; // "&Imprimir"
    QPushButton* SpeedButton2; // "&Gravar"

private:
    void montaTela();
    void FormShow() override;
    void FormClose() override;
    void SpeedButton1Click();
    void SpeedButton2Click();
};

extern TDadosEmitenteForm1* DadosEmitenteForm1;
