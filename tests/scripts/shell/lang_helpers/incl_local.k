echo included sees {x} "[" $1 "]"
