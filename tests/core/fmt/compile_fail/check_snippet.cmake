# Compiles SNIPPET with CXX (syntax only) and checks the outcome against its
# "// expect: " line: "success", or a text the diagnostics must contain.
file(STRINGS ${SNIPPET} expect_line REGEX "^// expect: " LIMIT_COUNT 1)
if(NOT expect_line)
  message(FATAL_ERROR "${SNIPPET}: no '// expect: ' line")
endif()
string(REGEX REPLACE "^// expect: " "" expected "${expect_line}")

execute_process(
  COMMAND ${CXX} -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I${ROOT}
          ${SNIPPET}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

if(expected STREQUAL "success")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${SNIPPET} should compile:\n${err}")
  endif()
  return()
endif()
if(status EQUAL 0)
  message(FATAL_ERROR "${SNIPPET} compiled but should fail with: ${expected}")
endif()
string(FIND "${err}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR
    "${SNIPPET} failed without the message '${expected}':\n${err}")
endif()
