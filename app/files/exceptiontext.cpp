#include "exceptiontext.h"

#include <new>

namespace srccalc {

QString ExceptionText(const std::exception_ptr& Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const std::bad_alloc&) {
        // A run that asked for more than the machine has; the program goes on.
        return QStringLiteral("out of memory: the run needed more memory than is available");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace srccalc
