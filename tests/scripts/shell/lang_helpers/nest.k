echo depth $1
include nest {$1 + 1}
echo back $1
