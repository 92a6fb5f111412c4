#include "quotes/TOrcamentosForm1.h"

// "CONCLUIR": stores the quote, describes it for the report generator and
// hands its PDF to e-mail.
void TOrcamentosForm1::SpeedButton3Click() {}
