/*
 * Exceptions are caught at two depths, around an event's delivery in notify and around a single
 * call in protegido, and both hand them to mostraErro, which picks the text by type. Key presses
 * reach eventFilter before their widget, because the constructor installs the application as a
 * filter on itself.
 */
#include "ui/Aplicacao.h"

#include "Erro.h"
#include "ui/Dialogos.h"
#include "ui/Icone.h"

#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

namespace {
bool g_traducoesQt = false;
} // namespace

Aplicacao::Aplicacao(int& argc, char** argv) : QApplication(argc, argv) {
    // Debian's qt6-translations-l10n puts them in Qt's translations folder.
    auto* traducao = new QTranslator(this);
    g_traducoesQt =
        traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        installTranslator(traducao);
    installEventFilter(this);
    // Every window shows the application's icon, not the toolkit's logo.
    setWindowIcon(iconeRavelo());
}

bool Aplicacao::traducoesQtCarregadas() {
    return g_traducoesQt;
}

bool Aplicacao::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* botao = qobject_cast<QPushButton*>(objeto);
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, so it is masked out; Shift+Enter still
        // differs from NoModifier and passes on.
        const Qt::KeyboardModifiers mods = tecla->modifiers() & ~Qt::KeypadModifier;
        // A button that is its dialog's (auto-)default already clicks on Enter.
        if (botao && enter && mods == Qt::NoModifier && botao->isEnabled() && botao->hasFocus() &&
            !botao->autoDefault() && !botao->isDefault()) {
            // Repeats of a held Enter are swallowed without a click, so they do not travel on to
            // the dialog's default button.
            if (!tecla->isAutoRepeat())
                botao->click();
            return true;
        }
    }
    return QApplication::eventFilter(objeto, evento);
}

bool Aplicacao::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        mostraErro(std::current_exception());
    }
    return false;
}

void Aplicacao::mostraErro(const std::exception_ptr& erro) {
    try {
        // Rethrown to sort it by type, so `erro` must not be null; both callers here pass it from
        // inside a catch block.
        std::rethrow_exception(erro);
    } catch (const Erro& e) {
        dialogos::erro(e.mensagem());
    } catch (const std::exception& e) {
        dialogos::erro(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        dialogos::erro(QStringLiteral("Erro desconhecido."));
    }
}

// Returns normally even when `acao` threw: a caller that must know sets a flag as its last step,
// as DataSetModel::setData does.
void protegido(const std::function<void()>& acao) {
    try {
        acao();
    } catch (...) {
        Aplicacao::mostraErro(std::current_exception());
    }
}
