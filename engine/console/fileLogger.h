// FileLogger: a logger that writes the lines it takes to a file, with modes and backups of
// older files, and the script class "FileLogger".
#pragma once

#include "console/logger.h"
#include "core/fileStream.h"

// Every line is written with tabs as "^" and CR LF at its end, one file line per line of a
// multi-line text, and the file is flushed after each, so the disk always holds every line
// taken so far. A disabled logger keeps no file open and drops the lines it is given.
//
// A logger created by script ("new FileLogger(name, file [, append])") writes only where
// scripts may write: a path the resource manager accepts for new files, below the working
// folder. Native loggers open any path they are given.
class FileLogger : public Logger {
public:
    DECLARE_CONOBJECT(FileLogger, Logger);

    enum Mode : S32 {
        Disabled = 0,
        Append = 1,
        Overwrite = 2,
    };

    // For script creation: no file until processArguments names one.
    FileLogger();
    // Nothing is opened until start.
    FileLogger(const char* fileName, bool append, bool backupOnStart);
    ~FileLogger() override;

    // The file name, then an optional bool: append (the default) or overwrite. The logger
    // backs up the previous file and starts at once; without a file name creation fails.
    bool processArguments(S32 argc, const char** argv) override;

    // With the backup flag, the previous file first becomes the backup (console.log becomes
    // console.old.log, replacing an older one). Opens nothing while disabled.
    bool start() override;
    bool stop() override;
    void log(U32 systemBit, const Con::LogLine& line) override;

    virtual bool changeFileName(const char* fileName);
    // Keeps the file as the first of a row of numbered copies (name.1 is the newest, older
    // ones move up by one) and starts a new file, without the backup.
    virtual bool restart();
    // Closes the file, then reopens it as the new mode asks. False for an unknown mode or
    // when the file cannot be opened.
    virtual bool setMode(S32 mode);
    // Only the first name counts; a second one is refused with an error.
    virtual void setLogFileName(const char* fileName);
    // Run when setMode enables a disabled logger.
    virtual void onEnabled() {}

    // Past this many bytes the file becomes its backup, as at start, and a new one begins;
    // 0 (the default) sets no limit.
    void setMaxSizeBytes(U32 bytes) { mMaxSizeBytes = bytes; }
    U32 getMaxSizeBytes() const { return mMaxSizeBytes; }

    const char* getFileName() const { return mFileName; }
    S32 getMode() const { return mMode; }

protected:
    // Writes text as the lines of the file.
    void writeText(const char* text);

private:
    bool openFile(S32 mode);
    bool mayOpen() const;
    bool openStream(File::AccessMode access);
    void closeFile();
    void backUpOldFile();
    bool moveToBackup();
    const char* writePiece(const char* piece);
    void startOverIfFull();

    bool mBackupOnStart;
    // Set for loggers created by script.
    bool mWritablePathsOnly = false;
    FileStream mStream;
    char* mFileName = nullptr;
    S32 mMode;
    U32 mMaxSizeBytes = 0;
};

// The backup name of a log file: ".old" inserted before the first "." of the file's own
// name, or appended when it has none. False when it does not fit.
bool makeLogBackupName(const char* fileName, char* buffer, U32 size);
