#include "quotes/FormatoNumeros.h"

#include <QLocale>

namespace {
QLocale semMilhar(QLocale l) {
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}
QLocale local() {
    return semMilhar(QLocale());
}
} // namespace

QString formataValor(double valor) {
    return local().toString(valor, 'f', 2);
}

QString formataQuantidade(double quantidade) {
    return formataQuantidade(quantidade, QLocale());
}

QString formataQuantidade(double quantidade, const QLocale& localidade) {
    return semMilhar(localidade).toString(quantidade, 'f', QLocale::FloatingPointShortest);
}
