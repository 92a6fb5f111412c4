#pragma once

#include <QString>

class QComboBox;
class QLineEdit;

// A box whose text goes to a sized field takes no more than the field stores:
// the user meets the limit while typing instead of losing the end on storing.
// The sizes come from the fields' declarations, never from copies of them.

// The size of column `campo` of table `tabela` of the connection `conexao`.
void limitaAoCampo(QLineEdit* caixa, const QString& conexao, const QString& tabela,
                   const QString& campo);
// The same for the typed text of an editable combo box.
void limitaAoCampo(QComboBox* caixa, const QString& conexao, const QString& tabela,
                   const QString& campo);
// A declared size known otherwise (a free table's definition); 0 is unbounded.
void limitaAoTamanho(QLineEdit* caixa, int tamanho);
