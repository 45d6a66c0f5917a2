select * from t where a = 'x;y' -- it's
