/*
 * Gives the exception a fixed text saying the function is not implemented.
 */
#include "unimplemented_exception.h"

const char* UnimplementedException::what() const noexcept
{
    return "Данная функция не реализована!";
}
