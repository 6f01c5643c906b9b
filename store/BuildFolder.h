#pragma once

#include <QString>

// A private folder beside a file that is yet to be made, to build the file in
// with a library that opens it by name and follows links on its own, as SQLite
// does with the database and its journal. Only its owner may enter the folder
// (mode 0700, made by mkdtemp), so nobody else can put a link or a file of
// theirs where the library looks, even when the target's folder is shared
// with others, as /tmp is. The finished file is then moved to its name
// without ever replacing a file there.
//
// The folder's name, ".<target name>.new-<process id>-XXXXXX", tells a later
// run whose build it was. A run that is killed leaves its folder behind; the
// next BuildFolder in that folder removes such leftovers when they belong to
// the same user and their process is gone. Nothing else is touched: no folder
// of another user, no link, no file, no folder of a run still going.
class BuildFolder {
public:
    // Removes the leftovers beside target, then makes the folder.
    explicit BuildFolder(const QString &target);
    // Removes the folder and whatever is still in it.
    ~BuildFolder();
    BuildFolder(const BuildFolder &) = delete;
    BuildFolder &operator=(const BuildFolder &) = delete;

    // False when no folder could be made; error() says why.
    bool isValid() const { return !m_folder.isEmpty(); }
    QString error() const { return m_error; }
    // Where to build the file: in the folder, under the target's own name.
    QString filePath() const;

    enum class Move {
        Moved,
        // A file of the target's name is there; the built file stays put.
        Taken,
        Failed,
    };
    // Moves the built file to the target, never over an existing file.
    Move moveIntoPlace();

private:
    QString m_target;
    QString m_folder; // empty when it could not be made
    QString m_error;
};
