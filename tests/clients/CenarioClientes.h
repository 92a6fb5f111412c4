#pragma once

#include "Ambiente.h"
#include "RoteiroDialogos.h"

#include "clients/TCadClientesForm1.h"
#include "clients/TLocalizarClientesForm1.h"
#include "data/MD.h"
#include "db/Query.h"
#include "shell/JanelaModulo.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>

// A fresh database, answered message boxes and a main area of its own, shown
// and active so that focus moves like on a desktop.
class CenarioClientes {
public:
    CenarioClientes() {
        amb.abreMD();
        defineAreaPrincipal(&area);
        area.resize(1100, 760);
        area.show();
        QApplication::setActiveWindow(&area);
        ok = QTest::qWaitForWindowActive(&area);
    }
    ~CenarioClientes() {
        if (LocalizarClientesForm1)
            LocalizarClientesForm1->fecha();
        if (CadClientesForm1)
            CadClientesForm1->fecha();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        defineAreaPrincipal(nullptr);
    }

    TCadClientesForm1* abreCadastro() {
        abreJanela(CadClientesForm1);
        QCoreApplication::processEvents();
        return CadClientesForm1;
    }

    // Stores a client the way any writer would; returns its code.
    static int cliente(const QString& nome, const QString& fantasia = {}, const QString& cpf = {},
                       const QString& cnpj = {}, const QString& tipo = {}) {
        db::Query q;
        q.setSql({QStringLiteral("SELECT * FROM CadClientes")});
        q.open();
        q.append();
        q.fieldByName(QStringLiteral("Nome")).setString(nome);
        if (!fantasia.isEmpty())
            q.fieldByName(QStringLiteral("Fantasia")).setString(fantasia);
        if (!cpf.isEmpty())
            q.fieldByName(QStringLiteral("CPF")).setString(cpf);
        if (!cnpj.isEmpty())
            q.fieldByName(QStringLiteral("CNPJ")).setString(cnpj);
        if (!tipo.isEmpty())
            q.fieldByName(QStringLiteral("Tipo")).setString(tipo);
        q.post();
        return q.fieldByName(QStringLiteral("CodCliente")).asInteger();
    }

    // Runs a fixed statement with the client code as Par0.
    static void executa(const QString& sql, int codigo) {
        db::Query q;
        q.setSql({sql});
        q.setPar0(codigo);
        q.execSql();
    }

    static int conta(const QString& tabela, int codigo) {
        db::Query q;
        q.setSql(
            {QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE CodCliente = :Par0").arg(tabela)});
        q.setPar0(codigo);
        q.open();
        return q.fieldByName(QStringLiteral("N")).asInteger();
    }

    // One field of the stored client (null shows as empty text).
    static QString campo(int codigo, const QString& nome) {
        db::Query q;
        q.setSql({QStringLiteral("SELECT * FROM CadClientes WHERE (CodCliente) = :Par0")});
        q.setPar0(codigo);
        q.open();
        return q.isEmpty() ? QStringLiteral("<nenhum>") : q.fieldByName(nome).asString();
    }

    // Types into a box, replacing what it holds. Entering the box lets the
    // exit checks of the box left behind run first, as on a desktop.
    static void digita(QLineEdit* caixa, const QString& texto) {
        caixa->setFocus();
        QCoreApplication::processEvents();
        caixa->selectAll();
        QTest::keyClicks(caixa, texto);
    }

    // Leaves a box with Tab and lets the exit checks run.
    static void sai(QWidget* caixa) {
        QTest::keyClick(caixa, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }

    Ambiente amb;
    RoteiroDialogos roteiro;
    QMdiArea area;
    bool ok = false;
};
