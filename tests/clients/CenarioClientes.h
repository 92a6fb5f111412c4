#pragma once

#include "CenarioJanelas.h"
#include "Registros.h"

#include "clients/TCadClientesForm1.h"
#include "clients/TLocalizarClientesForm1.h"
#include "data/MD.h"
#include "db/Query.h"
#include "shell/JanelaModulo.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>

// The window scenario over a fresh database.
class CenarioClientes : public CenarioJanelas {
public:
    CenarioClientes() { amb.abreMD(); }

    TCadClientesForm1* abreCadastro() { return abreModulo(CadClientesForm1); }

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
};
