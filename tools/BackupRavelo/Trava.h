#pragma once

#include <QString>

namespace backupravelo {

// One run at a time: an exclusive lock (flock) on a file of the backup
// folder, held for the object's life and let go by the system when the
// process ends, however it ends. Two runs at once would write the same
// partial files and both fail.
class Trava {
public:
    // Throws Erro telling the user another run is under way.
    explicit Trava(const QString& pasta);
    ~Trava();
    Trava(const Trava&) = delete;
    Trava& operator=(const Trava&) = delete;

    static QString arquivo(const QString& pasta);

private:
    int m_fd = -1;
};

} // namespace backupravelo
