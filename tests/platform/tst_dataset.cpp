#include "Principal.h"
class TesteDataSet : public QObject { Q_OBJECT };
RAVELO_TEST_MAIN(TesteDataSet)
#include "tst_dataset.moc"
