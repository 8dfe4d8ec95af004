// FileObject: line-by-line access to text files for scripts. A file opened for reading is
// loaded whole and handed out line by line; a file opened for writing or appending is
// written line by line with CR LF line ends. Files are found and created only through the
// resource manager, so scripts read what it knows and write only where it allows.
#pragma once

#include "console/simObject.h"
#include "core/fileStream.h"
#include "core/vector.h"

class FileObject : public SimObject {
public:
    DECLARE_CONOBJECT(FileObject, SimObject);

    FileObject() = default;
    ~FileObject() override;

    // Loads a file the resource manager knows; false, leaving the object closed, otherwise.
    bool readAll(const char* path);
    // Creates (emptying) or appends to a file at a path the resource manager may write.
    bool openForWriteMode(const char* path, bool append);
    // The next line without its line end (CR LF, CR or LF); empty at the end and when
    // nothing is open. Valid until the file is closed.
    const char* readLineText();
    // True at the end of the file being read, and when nothing is open for reading.
    bool atEnd() const;
    // Writes nothing unless a file is open for writing.
    void writeLineText(const char* text);
    // Flushes and closes the file being written and frees the file being read.
    void closeFile();

private:
    // Reading consumes the buffer in place: each line end found becomes a NUL.
    Vector<char> mBuffer; // the file and one NUL more; empty when nothing is read
    U32 mSize = 0;        // file bytes in the buffer
    U32 mPosition = 0;    // read position in the buffer
    FileStream mStream;   // the file open for writing or appending
};
