#pragma once

#include "foundation/Classes2.h"
#include "foundation/Exception.h"
#include "foundation/TagModel.h"

#include <functional>
#include <string>

class TDataStreamer;

// A reader gets every tag of the file (and ignores those of other parts); a
// writer appends its records to the text of the new file.
using TStreamerReadEvent = std::function<void(TDataStreamer* Streamer, TTag* Tag)>;
using TStreamerWriteEvent = std::function<void(TDataStreamer* Streamer, std::string& Stream)>;

// The data file could not be created.
class EDataStreamerError : public Exception {
public:
    using Exception::Exception;
};

// One registration: the registering object (only compared, to find the
// registration again), its writer and its reader.
class TStreamerData {
public:
    const void* Owner = nullptr;
    TStreamerWriteEvent OnWrite;
    TStreamerReadEvent OnRead;
};

// One tag file in which several parts of the program keep their records side
// by side, each through its own reader and writer, in registration order.
class TDataStreamer {
public:
    const std::string& FileName() const { return FFileName; }
    void SetFileName(std::string Value) { FFileName = std::move(Value); }
    const TObjectList<TStreamerData>& Items() const { return FItems; }

    void AddItem(const void* Owner, TStreamerWriteEvent OnWrite, TStreamerReadEvent OnRead);
    // Takes the most recent registration of Owner out.
    void RemoveItem(const void* Owner);

    // Offers every tag of the file to every reader. A missing file loads
    // nothing; syntax errors are ignored; an exception of a reader passes out.
    void Load();
    // Lets every writer write in turn and replaces the file, keeping the
    // previous version as "<stem>.bak". When a writer raises, the others still
    // write, but the incomplete text does not replace the file: the failure
    // is logged and Save returns false, as it does when the new file cannot
    // be put in place. A file that cannot be created raises
    // EDataStreamerError and changes nothing.
    bool Save();

private:
    TObjectList<TStreamerData> FItems;
    std::string FFileName;
};

// The process-wide data file of the program ("NewData.dat" in the data
// folder, once its file name is set), created on first use.
TDataStreamer& DataStreamer();
