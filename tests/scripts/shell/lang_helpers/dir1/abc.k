echo abc from dir1 $1
