#pragma once

namespace savdix {

// Makes the calling thread give way to the till's other threads when the processors are busy:
// for long work nobody waits on (building the search index), so that the UI thread and the
// database worker are never kept off a processor by it. Best effort; does nothing where the
// system does not allow it.
void lowerThisThreadsPriority();

}  // namespace savdix
