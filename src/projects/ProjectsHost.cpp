/*
 * Returns one shared, lazily created ProjectsHost whose calls all keep their defaults.
 */
#include "projects/ProjectsHost.h"

namespace qavi {

ProjectsHost& NoProjectsHost() {
    static ProjectsHost host;
    return host;
}

}  // namespace qavi
