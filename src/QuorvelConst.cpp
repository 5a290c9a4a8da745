#include "QuorvelConst.h"

namespace QuorvelConst {

QString helpText() {
    return QString();
}

} // namespace QuorvelConst
