// A request to end the program at once with an exit status.
//
// Library code never calls exit(): where the program must end immediately
// (after a fatal message box), it throws ProgramExit, which only main()
// catches and turns into the exit status. Handlers that catch every failure
// of a job must let it pass (catch std::exception, which it is not).
#pragma once

namespace lenvra {

struct ProgramExit {
    int status = 0;
};

}  // namespace lenvra
