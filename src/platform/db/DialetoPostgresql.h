#pragma once

namespace db {

class Dialeto;

// The dialect of PostgreSQL servers (Dialeto::of gives it to their connections).
Dialeto& dialetoPostgresql();

} // namespace db
