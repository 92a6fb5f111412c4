/*
 * Shows the application's notices, questions and errors, or hands them to a replacement handler.
 * Each call looks at the one shared handler first: while it is set no box is built, and while it
 * is empty a modal box opens over the active window.
 */
#include "ui/Dialogos.h"

#include <QApplication>
#include <QMessageBox>

namespace dialogos {

namespace {

Tratador& tratador() {
    static Tratador t;
    return t;
}

QWidget* janelaMae() {
    return QApplication::activeWindow();
}

} // namespace

void mensagem(const QString& texto) {
    if (tratador()) {
        // The handler's answer counts only for a confirmation, so it is dropped here and in erro.
        tratador()(QStringLiteral("mensagem"), texto);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), texto,
                    QMessageBox::Ok, janelaMae());
    box.exec();
}

bool confirma(const QString& texto) {
    if (tratador())
        return tratador()(QStringLiteral("confirma"), texto);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmação"), texto,
                    QMessageBox::Ok | QMessageBox::Cancel, janelaMae());
    // Enter accepts; Esc or closing the box counts as Cancel and gives false.
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

void erro(const QString& texto) {
    if (tratador()) {
        tratador()(QStringLiteral("erro"), texto);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), texto,
                    QMessageBox::Ok, janelaMae());
    box.exec();
}

void substitui(Tratador t) {
    tratador() = std::move(t);
}

void restaura() {
    // An empty function tests false, which brings the real boxes back.
    tratador() = nullptr;
}

} // namespace dialogos
