// The chapter's view of its owner: the window that holds the progress gauge
// and knows the program folder. The engine never sees the window itself.
#pragma once

#include <string>

class TKivoOwner {
public:
    virtual ~TKivoOwner() = default;
    // Position of the progress gauge (the loader raises it from 1 to 16).
    virtual int GaugePosition() const = 0;
    virtual void SetGaugePosition(int position) = 0;
    // Folder where the generation log "!kvo_log.txt" is written.
    virtual std::string ProgramDir() const = 0;
};
