#include "quotes/FormatoNumeros.h"

#include <QLocale>

namespace {
QLocale local() {
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}
} // namespace

QString formataValor(double valor) {
    return local().toString(valor, 'f', 2);
}

QString formataQuantidade(double quantidade) {
    return local().toString(quantidade, 'f', QLocale::FloatingPointShortest);
}
