#pragma once

namespace vek {

// A table model whose rows come from a database a page at a time. A reader about to go
// through many of them in order (an export, a printout) says so for as long as it reads,
// and the rows come in larger blocks.
class InOrderReading {
public:
    virtual void setReadingInOrder(bool on) = 0;

protected:
    ~InOrderReading() = default;
};

} // namespace vek
